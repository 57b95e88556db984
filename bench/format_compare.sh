#!/usr/bin/env bash
# Formats every record with two builds of quenmark and compares what they write, byte for
# byte, with their exit status and messages: the records under examples/, tests/fixtures/ and
# ../shared/samples/metadata/, generated records (bench/make_large_metadata.py), and variants
# of each made to take the element tree's other paths (children out of order, repeated
# elements apart, unknown elements, a box lacking a side, text beside elements, one date of
# two, elements in another letter case).
#
# Usage: bench/format_compare.sh OLD_QUENMARK [NEW_QUENMARK]
#   NEW_QUENMARK defaults to build/standalone_editor/quenmark. Exit status 1 when any differs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OLD=${1:?usage: bench/format_compare.sh OLD_QUENMARK [NEW_QUENMARK]}
NEW=${2:-$ROOT/build/standalone_editor/quenmark}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/in"
n=0
for f in examples/*.xml tests/fixtures/metadata/*.xml ../shared/samples/metadata/*; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  cp "$f" "$WORK/in/$(printf '%03d' $n)-$(basename "$f")"
done
python3 "$ROOT/bench/make_large_metadata.py" "$WORK/in/generated-small.xml" 50 3 >/dev/null
python3 "$ROOT/bench/make_large_metadata.py" "$WORK/in/generated-16mb.xml" 20000 3 >/dev/null

# Variants: each a change of the parsed record, written with the declaration it had.
python3 - "$WORK/in" <<'EOF'
import os, random, sys, xml.dom.minidom as md
folder = sys.argv[1]
def elements(node):
    return [c for c in node.childNodes if c.nodeType == c.ELEMENT_NODE]
def walk(node):
    yield node
    for c in elements(node):
        yield from walk(c)
def write(doc, name, head):
    with open(os.path.join(folder, name), 'wb') as out:
        out.write(head + doc.documentElement.toxml('utf-8'))
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    if os.path.getsize(path) > 4_000_000:
        continue
    raw = open(path, 'rb').read()
    try:
        doc = md.parseString(raw)
    except Exception:
        continue
    head = b'<?xml version="1.0" encoding="utf-8"?>\n'
    stem = os.path.splitext(name)[0]
    rnd = random.Random(name)
    def variant(tag, change):
        d = md.parseString(raw)
        if change(d):
            write(d, f'{stem}.{tag}.xml', head)
    def swap(d):  # two children of one element exchanged
        parents = [e for e in walk(d.documentElement) if len(elements(e)) >= 2]
        if not parents: return False
        p = rnd.choice(parents); a, b = rnd.sample(elements(p), 2)
        na = a.nextSibling; p.insertBefore(a, b); p.insertBefore(b, na) if na is not None else p.appendChild(b)
        return True
    def reverse(d):  # the top-level sections backwards
        root = d.documentElement
        for e in reversed(elements(root)):
            root.appendChild(e)
        return True
    def repeat_apart(d):  # a copy of an element put after its next sibling
        cands = [e for e in walk(d.documentElement) if e.parentNode is not d and e.nextSibling is not None
                 and any(s.nodeType == s.ELEMENT_NODE for s in [e.nextSibling, e.nextSibling.nextSibling] if s is not None)]
        if not cands: return False
        e = rnd.choice(cands); sib = [s for s in elements(e.parentNode)]; i = sib.index(e)
        if i + 1 >= len(sib): return False
        e.parentNode.insertBefore(e.cloneNode(True), sib[i + 1].nextSibling)
        return True
    def repeat_next(d):  # a copy of an element right after it
        cands = [e for e in walk(d.documentElement) if e.parentNode is not d]
        e = rnd.choice(cands); e.parentNode.insertBefore(e.cloneNode(True), e.nextSibling)
        return True
    def unknown(d):  # unknown elements, one repeated apart
        cands = [e for e in walk(d.documentElement) if elements(e)]
        e = rnd.choice(cands); kids = elements(e)
        u = d.createElement('localext'); u.appendChild(d.createTextNode('x'))
        e.insertBefore(u, kids[0]); e.appendChild(u.cloneNode(True))
        return True
    def no_side(d):
        sides = d.getElementsByTagName('westbc')
        if not sides: return False
        sides[0].parentNode.removeChild(sides[0]); return True
    def mixed(d):  # text beside the elements of a compound
        cands = [e for e in walk(d.documentElement) if elements(e)]
        e = rnd.choice(cands); e.insertBefore(d.createTextNode('note'), e.firstChild)
        e.appendChild(d.createTextNode(' tail ')); return True
    def one_date(d):  # multiple dates holding one
        tis = d.getElementsByTagName('timeinfo')
        if not tis: return False
        ti = tis[0]
        for c in list(ti.childNodes): ti.removeChild(c)
        m = d.createElement('mdattim'); s = d.createElement('sngdate'); c = d.createElement('caldate')
        c.appendChild(d.createTextNode('2001')); s.appendChild(c); m.appendChild(s); ti.appendChild(m)
        return True
    def case(d):  # an element in capitals (unknown) and the root's name in capitals
        e = rnd.choice([e for e in walk(d.documentElement) if e.parentNode is not d])
        e.tagName = e.nodeName = e.tagName.upper()
        d.documentElement.tagName = d.documentElement.nodeName = 'METADATA'
        return True
    for tag, change in [('swap', swap), ('reverse', reverse), ('apart', repeat_apart), ('next', repeat_next),
                        ('unknown', unknown), ('noside', no_side), ('mixed', mixed), ('onedate', one_date),
                        ('case', case)]:
        try:
            variant(tag, change)
        except Exception as error:
            print(f'{name}: {tag} not made: {error}', file=sys.stderr)
EOF

differ=0
count=0
for input in "$WORK"/in/*; do
  count=$((count + 1))
  set +e
  "$OLD" format "$input" -o "$WORK/old.xml" >"$WORK/old.out" 2>"$WORK/old.err"; os=$?
  "$NEW" format "$input" -o "$WORK/new.xml" >"$WORK/new.out" 2>"$WORK/new.err"; ns=$?
  set -e
  if [ "$os" != "$ns" ] || ! cmp -s "$WORK/old.err" "$WORK/new.err" ||
     { [ "$os" = 0 ] && ! cmp -s "$WORK/old.xml" "$WORK/new.xml"; }; then
    echo "DIFFERS: $(basename "$input") (exit $os / $ns)"
    diff <(cat "$WORK/old.err") <(cat "$WORK/new.err") | head -5 || true
    [ "$os" = 0 ] && { cmp "$WORK/old.xml" "$WORK/new.xml" || true; }
    differ=$((differ + 1))
  fi
  rm -f "$WORK/old.xml" "$WORK/new.xml"
done
# Standard input to standard output, on one record of each kind.
for input in "$WORK"/in/001-* "$WORK"/in/generated-small.xml; do
  count=$((count + 1))
  if ! cmp -s <("$OLD" format - <"$input" 2>&1) <("$NEW" format - <"$input" 2>&1); then
    echo "DIFFERS: $(basename "$input") through standard input"
    differ=$((differ + 1))
  fi
done
echo "$count records compared, $differ differ"
[ "$differ" -eq 0 ]
