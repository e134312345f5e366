# Shell functions shared by the tests that drive the real program under X
# (sourced). They expect the program's process id in $pid, its X window id in
# $id, the close_window helper in $close_window and a fail function.

# How long a wait for a state may last before the test fails: generous, for
# a busy machine or an emulated program; a passing test never waits it out.
wait_seconds=${VARN_WAIT_SECONDS:-120}

# Every xdotool command waits afterwards until the program has handled what
# it sent (settle_window, from the test's environment), so that the steps of
# a test keep their order however slowly the program runs.
xdotool() {
  command xdotool "$@" || return
  settle
}
# Without the helper inputs would race the program, so a run without it
# (by hand, outside ctest) stops at once instead of failing at random.
settle() {
  [ -n "${id:-}" ] || return 0
  [ -n "${VARN_SETTLE_WINDOW:-}" ] ||
    fail "VARN_SETTLE_WINDOW is not set: run the test through ctest, or set it to the build's tests/app/settle_window"
  "$VARN_SETTLE_WINDOW" "$id" 60 2>/dev/null || true
}

# Starts the program in the current folder (its res/ folder there) with every
# dialog cancelled, or answered as VARN_DIALOGS in $2 says; sets $pid, and $id
# once its window is there (in_main_loop then waits until it takes input).
start_program() {
  CI=1 VARN_DIALOGS="${2:-cancel}" ASAN_OPTIONS=detect_leaks=0 "$1" >stdout.txt 2>stderr.txt &
  pid=$!
  program_window
  in_main_loop
}
# Sets $id to the window of the program $pid, once it is there. The window is
# matched by its process as well as by its name: on a busy machine a program
# of an earlier step can still be ending, with its window still open.
program_window() {
  id=$(timeout "$wait_seconds" xdotool search --sync --all --pid "$pid" --name '^Varn$' | head -1) ||
    fail "no window named Varn"
  [ -n "$id" ] || fail "no window id"
}
# Waits until the program started in the current folder has reached its main
# loop (its log says so; its window exists before it has opened the archive
# browser and takes input) and has drawn it.
in_main_loop() {
  until_true grep -qx 'Entering main loop...' varn_log.txt || fail "the program never reached its main loop"
  settle
}

# Colour of one pixel of an image file as "r g b".
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:; }

# close_to "r g b" "r g b": every channel within 3.
close_to() {
  local a=($1) b=($2)
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    [ ${d#-} -le 3 ] || return 1
  done
}

# Quits the way a person does: the window's close button, then "Quit" in
# the quit box (Return on its focused first button). A close request that
# comes while a modal window such as a message box holds the program is
# refused, so it is sent again until the box is drawn in the middle of the
# window. The program must end with code 0 and the log's last line; $pid is
# cleared.
quit_through_quit_box() {
  local end=$((SECONDS + wait_seconds)) w h changed
  import -silent -window "$id" "$work/before-quit.png" 2>/dev/null || fail "no screenshot before quitting"
  read -r w h < <(identify -format '%w %h\n' "$work/before-quit.png")
  local middle="200x60+$((w / 2 - 100))+$((h / 2 - 30))"
  # The middle as it stays: a change still being drawn is not the quit box.
  steady "$work/before-quit.png" "$middle" || fail "the window kept changing before the quit request"
  convert "$work/before-quit.png" -crop "$middle" +repage "$work/middle-a.png"
  while :; do
    timeout 10 "$close_window" "$id" || fail "could not send the close request"
    settle
    import -silent -window "$id" "$work/quit-box.png" 2>/dev/null || fail "no screenshot of the quit box"
    convert "$work/quit-box.png" -crop "$middle" +repage "$work/middle-b.png"
    changed=$(compare -metric AE "$work/middle-a.png" "$work/middle-b.png" null: 2>&1 || true)
    [ "${changed%%.*}" -gt 500 ] && break
    [ $SECONDS -lt $end ] || fail "no quit box"
  done
  timeout 10 xdotool windowfocus --sync "$id" key Return 2>/dev/null || true
  ended_well
}

# Waits until the program has ended and checks that it ended well: exit code
# 0 and, unless given "any-log", "Graceful shutdown complete" as the log's
# last line. $pid is cleared.
ended_well() {
  until_true eval '! kill -0 "$pid" 2>/dev/null' || fail "Varn64 did not quit"
  set +e
  wait "$pid"
  local code=$?
  set -e
  pid=
  [ "$code" = 0 ] || fail "exit code $code: $(tail -5 stderr.txt)"
  [ "${1:-}" = any-log ] && return 0
  local last
  last=$(tail -n 1 varn_log.txt)
  [ "$last" = "Graceful shutdown complete" ] || fail "last log line: $last"
}

# Screenshots of the program's window, kept in $shots.
shot() { import -silent -window "$id" "$shots/$1.png" 2>/dev/null || fail "no screenshot $1"; }
# Waits (at most $wait_seconds) until the check on a fresh shot named $1
# succeeds.
until_shot() {
  local shotname=$1 end=$((SECONDS + wait_seconds))
  shift
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "Varn64 ended: $(tail -5 stderr.txt)"
    shot "$shotname"
    if "$@"; then return 0; fi
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# steady FILE RECT [CHECK...]: a screenshot of the window in FILE, taken
# once it shows the state that the input before it brought about, for later
# shots to be compared with. The input is handled (settled), but the program
# can draw what it did a frame later (what a window asks to redraw while it
# is drawn waits for the next frame), so the shot is taken again, the
# program drawing at least once more in between (settle), until two in a row
# agree within RECT (WxH+X+Y, the part the later checks compare; fewer than
# 20 pixels apart, for a caret's blink) and CHECK, when given, succeeds.
steady() {
  local file=$1 rect=$2 end=$((SECONDS + wait_seconds)) d
  shift 2
  import -silent -window "$id" "$file" 2>/dev/null || fail "no screenshot $file"
  while :; do
    convert "$file" -crop "$rect" +repage "$work/steady-a.png"
    settle
    kill -0 "$pid" 2>/dev/null || fail "Varn64 ended: $(tail -5 stderr.txt)"
    import -silent -window "$id" "$file" 2>/dev/null || fail "no screenshot $file"
    convert "$file" -crop "$rect" +repage "$work/steady-b.png"
    d=$(compare -metric AE "$work/steady-a.png" "$work/steady-b.png" null: 2>&1 || true)
    [ "${d%%.*}" -lt 20 ] && { [ $# = 0 ] || "$@"; } && return 0
    [ $SECONDS -lt $end ] || return 1
  done
}
# steady_shot NAME RECT [CHECK...]: steady, for the shot NAME in $shots.
steady_shot() {
  local name=$1
  shift
  steady "$shots/$name.png" "$@"
}
key() { xdotool key --window "$id" "$@"; }
# The program's event queue keeps 32 events between two reads and drops the
# rest; a typed character takes three (the key, the character, the release),
# five when xdotool holds Shift for it.
# type_text TEXT: into a text box, four characters at a time, each piece
# settled, so that a slow program is never sent more than its queue keeps.
type_text() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i += 4)); do xdotool type --window "$id" --delay 40 "${text:i:4}"; done
}
# Whether the program is stopped (its state in /proc is T).
stopped() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" = T ]
}
# while_stopped XDOTOOL-ARGUMENTS...: sends input while the program is
# stopped (SIGSTOP), then lets it go on and settles, so that it reads all of
# it in one poll however far apart a busy machine delivers its events: a
# state the program judges by its own clock between two events (keys still
# down at its next look, the gap between two typed characters) is then what
# the test sent, not what the load made of it.
while_stopped() {
  kill -STOP "$pid" || fail "could not stop the program"
  until_true stopped || { kill -CONT "$pid"; fail "the program did not stop"; }
  local code=0
  command xdotool "$@" || code=$?
  kill -CONT "$pid"
  settle
  return "$code"
}
# type_ahead TEXT: into a list, read at once, since the list forgets what
# was typed after half a second without a character (by the program's
# clock, which runs on while a slow program draws a frame between two
# characters); TEXT must fit the queue (a prefix that picks its row will do).
# For the same reason a type-ahead soon after the one before (a fast machine
# opens and closes an editor between them in less) would be read as more of
# it: the next one first lets half a second pass since the last was read,
# the list's own rule for forgetting it, and settles, so that a step of the
# program has run since and emptied it. Only the rest of the half second is
# waited for; on a busy machine it has passed.
type_ahead_read=
type_ahead() {
  local text=$1 events=0 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in [A-Z] | [\~\!@#\$%^\&*\(\)_+{}\|:\"\<\>?]) events=$((events + 5)) ;; *) events=$((events + 3)) ;; esac
  done
  [ "$events" -le 32 ] || fail "'$text' takes $events input events, more than the program's queue keeps"
  if [ -n "$type_ahead_read" ]; then
    local left=$((type_ahead_read + 600000 - ${EPOCHREALTIME/./}))
    if [ "$left" -gt 0 ]; then sleep "$(printf '0.%06d' "$left")"; fi
    settle
  fi
  while_stopped type --window "$id" --delay 40 "$text"
  # The program has read the characters by the end of the settle above.
  type_ahead_read=${EPOCHREALTIME/./}
}
# Waits (at most $wait_seconds) until the program has written the file $1:
# it is there, not empty, and its size has settled.
appears() {
  local last=0 size end=$((SECONDS + wait_seconds))
  while [ $SECONDS -lt $end ]; do
    size=$(stat -c %s "$1" 2>/dev/null || echo 0)
    [ "$size" -gt 0 ] && [ "$size" = "$last" ] && return 0
    last=$size
    sleep 0.2
  done
  return 1
}
# Waits (at most $wait_seconds) until the check "$@" succeeds.
until_true() {
  local end=$((SECONDS + wait_seconds))
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# Pixels that differ between two shots within a geometry WxH+X+Y (scratch
# files in $work).
differing() {
  convert "$shots/$1.png" -crop "$3" +repage "$work/a.png"
  convert "$shots/$2.png" -crop "$3" +repage "$work/b.png"
  local d
  d=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
  echo "${d%%.*}"
}
