#!/usr/bin/env python3
"""Writes a large CSDGM metadata record that validates against the CSDGM schema: the
required sections of a groundwater model release, then an entity and attribute section with
many attributes, each with an enumerated domain of many values.

Usage: make_large_metadata.py OUTPUT.xml [ATTRIBUTES] [VALUES_PER_ATTRIBUTE]
                              [--per-entity N] [--marks]
Defaults: 4200 attributes with 25 values each (about 20 MB), 200 attributes per entity.
--per-entity N puts N attributes in each entity (0: all in one), so that N elements are
siblings. --marks leaves the definition source of every attribute and of every enumerated
value empty, as in a record not yet finished: elements that `quenmark check` marks as
missing values (the record is then no longer schema-valid).
"""
import sys
from xml.sax.saxutils import escape

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<metadata>
\t<idinfo>
\t\t<citation>
\t\t\t<citeinfo>
\t\t\t\t<origin>Varnholt</origin>
\t\t\t\t<pubdate>20240305</pubdate>
\t\t\t\t<title>Groundwater flow model of a synthetic aquifer system</title>
\t\t\t\t<geoform>model</geoform>
\t\t\t\t<onlink>https://data.example.org/releases/synthetic-model</onlink>
\t\t\t</citeinfo>
\t\t</citation>
\t\t<descript>
\t\t\t<abstract>A generated record with many attributes, used to measure reading and writing speed.</abstract>
\t\t\t<purpose>Benchmark of the metadata editor.</purpose>
\t\t</descript>
\t\t<timeperd>
\t\t\t<timeinfo>
\t\t\t\t<rngdates>
\t\t\t\t\t<begdate>19800101</begdate>
\t\t\t\t\t<enddate>20231231</enddate>
\t\t\t\t</rngdates>
\t\t\t</timeinfo>
\t\t\t<current>ground condition</current>
\t\t</timeperd>
\t\t<status>
\t\t\t<progress>Complete</progress>
\t\t\t<update>None planned</update>
\t\t</status>
\t\t<spdom>
\t\t\t<bounding>
\t\t\t\t<westbc>-105.5</westbc>
\t\t\t\t<eastbc>-104.25</eastbc>
\t\t\t\t<northbc>40.125</northbc>
\t\t\t\t<southbc>39.5</southbc>
\t\t\t</bounding>
\t\t</spdom>
\t\t<keywords>
\t\t\t<theme>
\t\t\t\t<themekt>None</themekt>
\t\t\t\t<themekey>groundwater</themekey>
\t\t\t\t<themekey>varnholtgroundwatermodel</themekey>
\t\t\t</theme>
\t\t</keywords>
\t\t<accconst>None</accconst>
\t\t<useconst>None</useconst>
\t</idinfo>
\t<eainfo>
"""

TAIL = """\t</eainfo>
\t<metainfo>
\t\t<metd>20240305</metd>
\t\t<metc>
\t\t\t<cntinfo>
\t\t\t\t<cntorgp>
\t\t\t\t\t<cntorg>Varnholt</cntorg>
\t\t\t\t</cntorgp>
\t\t\t\t<cntaddr>
\t\t\t\t\t<addrtype>mailing</addrtype>
\t\t\t\t\t<city>Exampleton</city>
\t\t\t\t\t<state>EX</state>
\t\t\t\t\t<postal>00000</postal>
\t\t\t\t</cntaddr>
\t\t\t\t<cntvoice>1-555-555-0100</cntvoice>
\t\t\t</cntinfo>
\t\t</metc>
\t\t<metstdn>FGDC Content Standard for Digital Geospatial Metadata</metstdn>
\t\t<metstdv>FGDC-STD-001-1998</metstdv>
\t</metainfo>
</metadata>
"""


def main():
    args = sys.argv[1:]
    marks = "--marks" in args
    args = [a for a in args if a != "--marks"]
    per_entity = 200
    if "--per-entity" in args:
        at = args.index("--per-entity")
        per_entity = int(args[at + 1])
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    attributes = int(args[1]) if len(args) > 1 else 4200
    values = int(args[2]) if len(args) > 2 else 25
    if per_entity <= 0:
        per_entity = max(attributes, 1)
    definition_source = "" if marks else "Producer defined"
    with open(args[0], "w", encoding="utf-8", newline="\r\n") as out:
        out.write(HEAD)
        for first in range(0, attributes, per_entity):
            entity = first // per_entity + 1
            out.write("\t\t<detailed>\n\t\t\t<enttyp>\n")
            out.write(f"\t\t\t\t<enttypl>layer{entity:03d}.csv</enttypl>\n")
            out.write(f"\t\t\t\t<enttypd>Cell values of model layer {entity}</enttypd>\n")
            out.write("\t\t\t\t<enttypds>Producer defined</enttypds>\n\t\t\t</enttyp>\n")
            for a in range(first, min(first + per_entity, attributes)):
                out.write("\t\t\t<attr>\n")
                out.write(f"\t\t\t\t<attrlabl>ZONE_{a:05d}</attrlabl>\n")
                out.write(f"\t\t\t\t<attrdef>Hydraulic property zone code number {a} of the model grid &amp; its meaning</attrdef>\n")
                out.write(f"\t\t\t\t<attrdefs>{definition_source}</attrdefs>\n")
                out.write("\t\t\t\t<attrdomv>\n")
                for v in range(values):
                    text = escape(f"Zone {v} of attribute {a}: hydraulic conductivity class {v % 7} (\u00b5m/s)")
                    out.write("\t\t\t\t\t<edom>\n")
                    out.write(f"\t\t\t\t\t\t<edomv>{v}</edomv>\n")
                    out.write(f"\t\t\t\t\t\t<edomvd>{text}</edomvd>\n")
                    out.write(f"\t\t\t\t\t\t<edomvds>{definition_source}</edomvds>\n")
                    out.write("\t\t\t\t\t</edom>\n")
                out.write("\t\t\t\t</attrdomv>\n")
                out.write("\t\t\t</attr>\n")
            out.write("\t\t</detailed>\n")
        out.write(TAIL)


if __name__ == "__main__":
    main()
