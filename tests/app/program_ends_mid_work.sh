#!/usr/bin/env bash
# The real program ended while the user is in the middle of something, every
# way a program ends: SIGTERM, SIGINT, the close button of the window
# manager's title bar (openbox), and each twice over or right after the Stop
# button. What it leaves is read with sqlite3 and in the settings store:
#  - a recording (the program's own position server fed over HTTP with curl)
#    is stored as the Stop button stores it: its points, one segment, and the
#    track's distance and duration;
#  - a drawing with points ("Draw track" in the right menu, clicks on the
#    map) is stored as its check button stores it; a drawing without points
#    leaves no track behind, so the next start opens no empty current track;
#  - following the position without recording stores no track;
#  - a track whose stored figures were lost is put right by its next start;
#  - kill -9 in the middle of a recording leaves the track with the distance
#    and duration its stored points give (computed here from the points read
#    with sqlite3), and kill -9 in the middle of a drawing leaves a row that
#    the next start removes.
#  - the first SIGTERM or SIGINT ends it so also while a file dialog runs
#    ("Save screenshot" of the toolbar, "Import track(s)" of the track
#    manager), a dialog with an event loop of its own.
#  - while another program (sqlite3) holds the database, the end waits for
#    it and a small window of its own says so, a signal meanwhile does not cut
#    it short, and the recording is stored once the hold ends; a start with
#    a GPX file meanwhile says that it waits for the ending program, then
#    opens the file in a window of its own.
#  - when the hold outlasts the end, or the program is killed while points
#    wait for the database, nothing recorded or drawn is lost: it waits in a
#    file beside the database, and the next start stores it; the end that
#    gives up is over within its 30 s of the signal.
#   program_ends_mid_work.sh PROGRAM SQLITE3 OUTPUT
# Runs with a display (Xvfb, 1280 x 1024) and HOME pointing at a folder of its
# own. Screenshots of failures land in OUTPUT.
#
# The clicks go to places of the window's fixed layout at 800 x 600: the
# right-menu button in the middle of the right edge, the menu's "Draw track"
# row, and the control row at the bottom centre (40 units a button, 10
# apart, zoom buttons switched off): record and crosshairs without a current
# track; map marker, record and crosshairs with one; map marker, crosshairs,
# undo, check and list while drawing. The toolbar across the top: 42 units a
# button from x 20; the picture (screenshot) button is the eighth, the ninth
# once a position has come (the measure button shows before it then). The
# right menu's first row opens the track manager, whose side menu's second
# row is "Import track(s)".
set -euo pipefail

window=""
. "$(dirname "$0")/program_test_start.sh" ends-mid-work program sqlite3 output -- "$@"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >>"$settings" <<CONF
mainWindowPosition=@Point(100 100)
mainWindowSize=@Size(800 600)
zoomButtonsVisible=false
fadeOutMainMenus=false
showMetadataPageOnCreateNewTrack=false
gpsSource=webserver_source
gpsCOMPort=$port
minGpsDistance=0
minGpsInterval=0
CONF
cp "$settings" "$HOME/settings-template.conf"

. "$(dirname "$0")/program_window_manager.sh"

# figures_agree WHEN: the one track is stored with the distance and duration
# its stored points give: the great-circle steps between them, on the sphere of
# 6371.0072 km that the program measures on, and the time from the first to
# the last; the distance as the database keeps it, to six digits.
figures_agree() {
  local points figures
  points=$(sql 'SELECT tp_lat, tp_lon, tp_time FROM TRACK_POINT ORDER BY tp_time, tp_id')
  figures=$(sql 'SELECT track_distance, track_duration FROM TRACKS')
  awk -F'|' -v figures="$figures" '
    function rad(degrees) { return degrees * 3.14159265358979323846 / 180 }
    NR > 1 {
      a = sin(rad($1 - lat) / 2) ^ 2 + cos(rad(lat)) * cos(rad($1)) * sin(rad($2 - lon) / 2) ^ 2
      distance += 2 * 6371007.2 * atan2(sqrt(a), sqrt(1 - a))
    }
    NR == 1 { first = $3 }
    { lat = $1; lon = $2; last = $3 }
    END {
      if (split(figures, stored, "|") != 2) exit 1
      off = stored[1] - distance
      if (off < 0) off = -off
      exit !(off <= 1e-5 * (distance > 1 ? distance : 1) + 0.01 && stored[2] == last - first)
    }' <<<"$points" \
    || fail "$1: the track is stored with distance|duration $figures; its points give other figures: $points"
}

# stored KEY: the value of KEY in the settings store.
stored() { sed -n "s/^$1=//p" "$settings"; }

# click_at X Y WHAT: clicks WHAT at the point (X, Y) of the window's content, or of its title bar at a negative Y.
click_at() {
  click_in "$window" "$1" "$2" "$3"
}
close_button() {
  click_at $(($(geometry "$window" '^ *Width') - 10)) -11 "the title bar's close button"
}

# What the window shows of its states, read at places of its layout: the
# right menu open all the way, its left edge (with its shadow) 300 units from
# the right; the drawing buttons, with the glyph of the list button, their
# last; a drawn point's green ring around (X, Y).
right_menu_open() { shows "$window" 499 590 B0B0B0 && shows "$window" 501 590 FFFFFF; }
drawing_buttons_shown() { [ "$(pixels_like "$window" 1A1A1A 20x20+490+550)" -ge 10 ]; }
point_drawn() { [ "$(pixels_like "$window" 00FF00 20x20+$(($1 - 10))+$(($2 - 10)))" -ge 20 ]; }

# start: the program with the settings store as it is; waits for its window.
start() {
  "$program" >"$HOME/stdout" 2>"$HOME/stderr" &
  pid=$!
  window=$(find_window "$busy_seconds" '^Ombrelin$') || fail "no window"
  wait_for "$busy_seconds" "the window manager's frame around the window" eval \
    'xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "="'
  wait_for "$busy_seconds" "the window to come to rest" settled "$window"
}

# start_fresh: the program on a new database with the settings of the first start.
start_fresh() {
  rm -f "$database" "$database"-*
  cp "$HOME/settings-template.conf" "$settings"
  start
}

# ended HOW: waits until the program has ended, then checks its exit code and stderr.
ended() {
  await_exit "$busy_seconds" "$pid" "the program after $1"
  pid=""
  window=""
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after $1"
  # The position server's warning that it takes no update interval is its own.
  grep -v -x -F 'WebserverPositionSource::setUpdateInterval not supported 0' "$HOME/stderr" \
    | grep -v -x -F 'serialnmea: No known GPS device found. Specify the COM port via QT_NMEA_SERIAL_PORT.' \
    >"$HOME/stderr.own" || true
  if [ -s "$HOME/stderr.own" ]; then
    cat "$HOME/stderr.own" >&2
    fail "the program wrote to stderr after $1"
  fi
  [ "$(sql 'PRAGMA integrity_check')" = ok ] || fail "database integrity after $1"
}

# killed WHAT: ends the program with kill -9 in the middle of WHAT.
killed() {
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  window=""
  [ "$(sql 'PRAGMA integrity_check')" = ok ] || fail "database integrity after kill -9 in $1"
}

# end HOW: ends the program: TERM, INT, close (the title bar's close
# button), TERM-TERM (two signals at once), stop-close and stop-TERM (the
# Stop button, then at once the close button or the signal).
end() {
  case $1 in
    TERM | INT) kill -s "$1" "$pid" ;;
    TERM-TERM) kill -TERM "$pid"; kill -TERM "$pid" 2>/dev/null || true ;;
    close) close_button ;;
    stop-close) click_at 400 560 "the Stop button"; close_button ;;
    stop-TERM) click_at 400 560 "the Stop button"; kill -TERM "$pid" ;;
  esac
  ended "$1"
}

# send I: the position server takes the I-th position of a walk due north,
# 0.001 degrees (about 111 m) and 60 s a step; whether it answered ok.
send() {
  curl -s --max-time "$busy_seconds" "http://127.0.0.1:$port/?lat=$(printf '48.2%02d' "$1")&lon=16.37&ts=$((1700000000 + $1 * 60))" \
    | grep -q -x -F '{"result":"ok"}'
}

# record_walk: the record button, then four positions; waits until their points are stored.
record_walk() {
  click_at 375 560 "the record button"
  wait_for "$busy_seconds" "the recording track in the database" count_is 'SELECT COUNT(*) FROM TRACKS' 1
  # The server listens from the start of the recording on.
  wait_for "$busy_seconds" "the position server to answer" send 0
  for i in 1 2 3; do
    send "$i" || fail "position $i not taken"
  done
  wait_for "$busy_seconds" "the 4 recorded points in the database" count_is 'SELECT COUNT(*) FROM TRACK_POINT' 4
}

# expect_walk WHEN: the database holds the walk as one track of 4 points in
# one segment, with its distance (3 steps of about 111.2 m) and duration (3 minutes).
expect_walk() {
  count_is 'SELECT COUNT(*) FROM TRACKS' 1 || fail "$1: $(sql 'SELECT COUNT(*) FROM TRACKS') tracks"
  count_is 'SELECT COUNT(*) FROM TRACK_SEGMENT' 1 || fail "$1: $(sql 'SELECT COUNT(*) FROM TRACK_SEGMENT') segments"
  count_is 'SELECT COUNT(*) FROM TRACK_POINT' 4 || fail "$1: $(sql 'SELECT COUNT(*) FROM TRACK_POINT') points"
  local figures
  figures=$(sql 'SELECT track_distance, track_duration FROM TRACKS')
  awk -F'|' '{ exit !($1 > 330 && $1 < 337 && $2 == 180000) }' <<<"$figures" \
    || fail "$1: the track is stored with distance|duration $figures, not about 333.6|180000"
}

# draw_track X Y...: "Draw track" from the right menu, then a point at each (X, Y).
draw_track() {
  click_at 780 300 "the right-menu button"
  wait_for "$busy_seconds" "the right menu to open" right_menu_open
  click_at 650 166 "the right menu's entry \"Draw track\""
  wait_for "$busy_seconds" "the drawing buttons" drawing_buttons_shown
  wait_for "$busy_seconds" "the drawing track in the database" \
    count_is "SELECT COUNT(*) FROM TRACKS WHERE track_name LIKE 'Drawing track%'" 1
  while [ $# -gt 0 ]; do
    click_at "$1" "$2" "the map, for a drawn point"
    wait_for "$busy_seconds" "the drawn point at ($1, $2)" point_drawn "$1" "$2"
    shift 2
  done
}

# A recording ends with the program as the Stop button ends it, every way the program ends.
for how in TERM INT close TERM-TERM stop-close stop-TERM; do
  start_fresh
  record_walk
  end "$how"
  expect_walk "recording, then $how"
done

# The next start opens the recorded track as the current one and leaves it as it is.
id=$(sql 'SELECT track_id FROM TRACKS')
[ "$(stored currentTrackId)" = "$id" ] || fail "the recorded track $id is not the current track"
start
end TERM
expect_walk "the start after the recording"

# A track whose figures were lost is put right when it is opened and stored.
sql 'UPDATE TRACKS SET track_distance = 0, track_duration = 0'
start
end close
expect_walk "the start after the figures were lost"

# A drawing with points is stored as the check button stores it.
points_of_drawing="SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
  WHERE track_name LIKE 'Drawing track%'"
for how in TERM close; do
  start_fresh
  draw_track 200 200 300 320 420 220
  [ "$(sql 'SELECT COUNT(*) FROM TRACK_POINT')" = 0 ] || fail "points stored before the drawing ended"
  end "$how"
  count_is 'SELECT COUNT(*) FROM TRACKS' 1 || fail "drawing, then $how: $(sql 'SELECT COUNT(*) FROM TRACKS') tracks"
  count_is 'SELECT COUNT(*) FROM TRACK_SEGMENT' 1 || fail "drawing, then $how: not one segment"
  count_is "$points_of_drawing" 3 || fail "drawing, then $how: $(sql "$points_of_drawing") points stored, not 3"
  awk '{ exit !($1 > 0) }' <<<"$(sql 'SELECT track_distance FROM TRACKS')" \
    || fail "drawing, then $how: the track is stored without its distance"
done

# A drawing without points leaves nothing; the next start opens no track.
for how in TERM close; do
  start_fresh
  draw_track
  end "$how"
  count_is 'SELECT COUNT(*) FROM TRACKS' 0 || fail "an empty drawing, then $how: a track row is left"
  count_is 'SELECT COUNT(*) FROM TRACK_SEGMENT' 0 || fail "an empty drawing, then $how: a segment row is left"
  [ "$(stored currentTrackId)" = -1 ] || fail "an empty drawing, then $how: currentTrackId is $(stored currentTrackId)"
  ! stored loadedTrackIds | grep -q "[0-9]" || fail "an empty drawing, then $how: loadedTrackIds is $(stored loadedTrackIds)"
done
start
end TERM
count_is 'SELECT COUNT(*) FROM TRACKS' 0 || fail "the start after an empty drawing made a track"

# kill -9 in the middle of a recording of 4 to 6 positions, at once after the
# last answer: the figures stored always agree with the points stored, and so
# they stay through the next start and its end.
for positions in 4 5 6; do
  start_fresh
  record_walk
  for ((i = 4; i < positions; i++)); do
    send "$i" || fail "position $i not taken"
  done
  killed "a recording of $positions positions"
  figures_agree "a recording of $positions positions, then kill -9"
  awk '{ exit !($1 > 0) }' <<<"$(sql 'SELECT track_duration FROM TRACKS')" \
    || fail "a recording of $positions positions, then kill -9: stored without its duration"
  start
  end TERM
  figures_agree "the start after a recording of $positions positions ended by kill -9"
done

# kill -9 in the middle of a drawing leaves its track row with nothing in it;
# the next start removes it, with or without the points drawn before.
for points in "" "200 200 300 320"; do
  start_fresh
  # shellcheck disable=SC2086
  draw_track $points
  killed "a drawing"
  count_is 'SELECT COUNT(*) FROM TRACKS' 1 || fail "a drawing, then kill -9: $(sql 'SELECT COUNT(*) FROM TRACKS') tracks"
  start
  count_is 'SELECT COUNT(*) FROM TRACKS' 0 || fail "the start after a drawing ended by kill -9 kept its empty row"
  end TERM
  count_is 'SELECT COUNT(*) FROM TRACKS' 0 || fail "the end after a drawing ended by kill -9 made a track"
  [ "$(stored currentTrackId)" = -1 ] || fail "a drawing ended by kill -9: currentTrackId is $(stored currentTrackId)"
done
# open_dialog WHICH: opens the file dialog WHICH (screenshot, import) and waits for it.
open_dialog() {
  case $1 in
    screenshot)
      local button=314
      # The measure button shows before it once a position has come.
      count_is 'SELECT COUNT(*) FROM TRACK_POINT' 0 || button=356
      click_at "$button" 20 "the toolbar's screenshot button"
      find_window "$busy_seconds" '^Save screenshot$' >/dev/null || fail "no dialog \"Save screenshot\""
      ;;
    import)
      click_at 780 300 "the right-menu button"
      wait_for "$busy_seconds" "the right menu to open" right_menu_open
      click_at 650 102 "the right menu's entry \"Track manager\""
      wait_for "$busy_seconds" "the track manager page" shows "$window" 2 25 5CAA15
      click_at 140 216 "the track manager's entry \"Import track(s)\""
      find_window "$busy_seconds" '^Import tracks$' >/dev/null || fail "no dialog \"Import tracks\""
      ;;
  esac
}

# The first signal ends the program while a file dialog runs, as it does without one.
for case in screenshot:TERM import:INT; do
  start_fresh
  record_walk
  open_dialog "${case%%:*}"
  end "${case##*:}"
  expect_walk "recording, a dialog \"${case%%:*}\" open, then ${case##*:}"
done
start_fresh
draw_track 200 200 300 320 420 220
open_dialog screenshot
end TERM
count_is "$points_of_drawing" 3 || fail "drawing, a dialog open, then TERM: $(sql "$points_of_drawing") points stored, not 3"

# hold SECONDS: another program (sqlite3) holds the database in a write
# transaction for SECONDS; returns once it holds it. A hold that is to
# outlast a step of the test grows with the busy machine's seconds; one that
# the end is to outwait stays well within the end's own wait (about 25 s).
hold() {
  rm -f "$HOME/held"
  { printf "begin immediate;\nselect 'held';\n.shell sleep %s\ncommit;\n" "$1" | "$sqlite3" "$database" >"$HOME/held" 2>&1; } &
  holder=$!
  wait_for "$busy_seconds" "sqlite3 to hold the database" grep -q -x held "$HOME/held"
}
# ended_within_its_time WHAT: the program signalled at $signalled has gone
# within the end's 30 s of the signal, having waited for the database for
# most of them (the writes give up a few seconds before, so that the notice
# can say what they could not store).
ended_within_its_time() {
  local took=$((($(date +%s%N) - signalled) / 1000000))
  echo "$1: over $took ms after the signal"
  [ "$took" -le 30000 ] || fail "$1 took $took ms, more than the end's 30 s"
  [ "$took" -ge 25000 ] || fail "$1 took only $took ms: it did not wait for the database as long as it may"
}
# notice_shown: whether the small window of the end shows: the only window
# named as the program's once the main window has closed.
notice_shown() {
  notice=$(xdotool search --onlyvisible --name '^Ombrelin$' 2>/dev/null | head -n1) && [ -n "$notice" ] \
    && [ "$notice" != "$window" ] && drawn "$notice"
}

# The end waits for a database that another program holds and shows that it
# does; a signal in the middle of that wait does not cut it short.
for how in close close-TERM; do
  start_fresh
  record_walk
  hold 6
  started=$SECONDS
  close_button
  wait_for "$busy_seconds" "the notice of the end waiting for the database" notice_shown
  # The notice goes by itself once sqlite3 lets go, maybe before its picture.
  grab "$notice" "$output/ends-held-notice-$how.png" || echo "the notice closed before its screenshot" >&2
  [ "$how" = close-TERM ] && kill -TERM "$pid"
  ended "$how with the database held"
  [ $((SECONDS - started)) -ge 3 ] || fail "$how with the database held: the end did not wait for the database"
  expect_walk "recording, then $how with the database held"
done

# A start with a file while the program ends waits for it, then opens the file.
write_walk_gpx "$HOME/handed walk.gpx" 'Handed walk'
rm -f "$database" "$database"-*
cp "$HOME/settings-template.conf" "$settings"
printf 'openTrackAfterLoading=true\n' >>"$settings"
start
record_walk
hold 6
ending=$pid
kill -TERM "$ending"
window=""
wait_for "$busy_seconds" "the notice of the end waiting for the database" notice_shown
"$program" "$HOME/handed walk.gpx" >"$HOME/later.out" 2>"$HOME/later.err" &
pid=$!
wait_for "$((2 * busy_seconds))" "the later start to wait for the ending program" grep -q . "$HOME/later.err"
[ "$(head -n1 "$HOME/later.err")" = "Ombrelin is ending (process $ending): this start waits until it has stored its work." ] \
  || fail "the later start says: $(cat "$HOME/later.err")"
await_exit "$((2 * busy_seconds))" "$ending" "the ending program"
[ "$exit_code" -eq 0 ] || fail "the ending program exited with $exit_code"
handed="SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
  WHERE track_name = 'Handed walk'"
wait_for "$((2 * busy_seconds))" "the handed walk in the database" count_is "$handed" 41
window=$(find_window "$((2 * busy_seconds))" '^Ombrelin$') || fail "no window of the later start"
wait_for "$((2 * busy_seconds))" "the later start's window to come to rest" settled "$window"
screenshot "$window" "$output/ends-later-start.png"
count_is "SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
  WHERE track_name != 'Handed walk'" 4 || fail "the ending program's recording is not stored whole"
! grep -q 'does not answer' "$HOME/later.err" || fail "the later start took the ending program for one that hangs"
stop_program
id=$(sql "SELECT track_id FROM TRACKS WHERE track_name = 'Handed walk'")
stored loadedTrackIds | grep -q -w "$id" || fail "the handed walk $id is not open in the map: $(stored loadedTrackIds)"

# The end that gives up, the database held beyond the 30 s it waits (as the
# program ships), loses nothing: what the database refused waits in a file
# beside it that only the user may read, and the end is over 30 s after the
# signal. A start meanwhile waits for it, then says that it could not store
# all its work, stores what was kept once the database is free, and removes
# the file.
kept="$database-unstored"
start_fresh
record_walk
# Past the end's 30 s by what a busy machine takes for the positions and the signal.
hold $((30 + busy_seconds / 4))
for i in 4 5 6; do
  send "$i" || fail "position $i not taken while the database is held"
done
[ "$(stat -c %a "$kept")" = 600 ] || fail "the kept points are not in a file of the user's alone: $(stat -c %a "$kept" 2>&1)"
ending=$pid
signalled=$(date +%s%N)
kill -TERM "$ending"
window=""
wait_for "$busy_seconds" "the notice of the end waiting for the database" notice_shown
"$program" >"$HOME/later.out" 2>"$HOME/later.err" &
pid=$!
wait_for "$busy_seconds" "the ending program to end" eval '! kill -0 "$ending" 2>/dev/null'
wait "$ending" || fail "the ending program exited with $?"
ended_within_its_time "the end that gave up"
count_is 'SELECT COUNT(*) FROM TRACK_POINT' 4 || fail "points were stored into a held database"
[ -s "$kept" ] || fail "the end that gave up left nothing for the next start"
wait_for "$busy_seconds" "the later start to say what it found" \
  grep -q -x -F 'Ombrelin waited until its last run had ended, then started. That run could not store all its work.' \
  "$HOME/later.err"
window=$(find_window "$busy_seconds" '^Ombrelin$') || fail "no window of the later start"
wait_for "$busy_seconds" "the hold to end" eval '! kill -0 "$holder" 2>/dev/null'
wait_for "$busy_seconds" "the kept points stored by the later start" count_is 'SELECT COUNT(*) FROM TRACK_POINT' 7
figures_agree "the start after an end that gave up"
# Removed once the records are marked stored, a moment after their rows are committed.
wait_for "$busy_seconds" "the file of kept work to go once all it held is stored" eval '[ ! -e "$kept" ]'
screenshot "$window" "$output/ends-gave-up-next-start.png"
kill -TERM "$pid"
wait "$pid" || fail "the later start exited with $?"
pid=""

# A drawing, whose points only the end stores, is kept beside the database by
# the end that gives up, and the next start stores it: nothing but the end
# kept it before.
start_fresh
draw_track 200 200 300 320 420 220
hold $((30 + busy_seconds / 12))
ending=$pid
signalled=$(date +%s%N)
kill -TERM "$ending"
window=""
wait_for "$busy_seconds" "the ending program to end" eval '! kill -0 "$ending" 2>/dev/null'
wait "$ending" || fail "the ending program of the drawing exited with $?"
pid=""
ended_within_its_time "the end of the drawing that gave up"
count_is "$points_of_drawing" 0 || fail "points of the drawing were stored into a held database"
[ -s "$kept" ] || fail "the end that gave up kept nothing of the drawing for the next start"
wait_for "$busy_seconds" "the hold to end" eval '! kill -0 "$holder" 2>/dev/null'
start
wait_for "$busy_seconds" "the kept drawing stored by the next start" count_is "$points_of_drawing" 3
wait_for "$busy_seconds" "the file of kept work to go once the drawing it held is stored" eval '[ ! -e "$kept" ]'
kill -TERM "$pid"
wait "$pid" || fail "the start after the drawing's end exited with $?"
pid=""

# kill -9 while recorded points wait for the database loses none of them either.
start_fresh
record_walk
# Until the positions have been sent and the program killed.
hold $((busy_seconds * 2 / 15))
for i in 4 5; do
  send "$i" || fail "position $i not taken while the database is held"
done
killed "a recording whose points wait for the database"
count_is 'SELECT COUNT(*) FROM TRACK_POINT' 4 || fail "points were stored into a held database"
wait_for "$busy_seconds" "the hold to end" eval '! kill -0 "$holder" 2>/dev/null'
start
wait_for "$busy_seconds" "the kept points stored by the next start" count_is 'SELECT COUNT(*) FROM TRACK_POINT' 6
# Removed once the records are marked stored, a moment after their rows are committed.
wait_for "$busy_seconds" "the file of kept work to go once all it held is stored" eval '[ ! -e "$kept" ]'
kill -TERM "$pid"
wait "$pid" || fail "the start after kill -9 exited with $?"
pid=""
figures_agree "the start after kill -9 with points waiting"

# Following the position without recording stores no track.
start_fresh
click_at 425 560 "the crosshairs button"
wait_for "$busy_seconds" "the position server to answer" send 0
send 1 || fail "position 1 not taken"
end TERM
count_is 'SELECT COUNT(*) FROM TRACKS' 0 || fail "following the position stored a track"
echo "PASS"
