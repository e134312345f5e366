#!/usr/bin/env bash
# Fails, with a line that says so, when the machine is no longer as a test
# run must leave it: /dev/null must still be the null device. A file
# renamed over it would take every program's discarded output, and apt
# (among others) stops working.   check-machine.sh WHAT-RAN
[ -c /dev/null ] && exit 0
echo "After $1 the machine is broken: /dev/null is no longer a character device but a $(stat -c %F /dev/null)." \
  "Something the run started wrote over it. Make it again as root: rm -f /dev/null && mknod -m 666 /dev/null c 1 3" >&2
exit 1
