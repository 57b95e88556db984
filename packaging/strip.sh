#!/bin/sh
# The strip cpack runs on the packaged programs: also the compiler's notes (.comment, .note),
# which a stripped Debian binary leaves out.
exec strip --remove-section=.comment --remove-section=.note "$@"
