#!/usr/bin/env bash
# The real program double-clicked from outside with xdotool, as a hurried
# user does, on controls that end what they are on: the right menu's "Draw
# track", the track manager's "Combine 2 tracks" and the "Delete" of its
# question for the ticked tracks. Each effect lands once in the database
# (read with sqlite3); the second click reaches nothing that took the
# control's place: no point is drawn where the menu was, the track manager
# stays with no track opened, and the settings file keeps no further open
# track once the program has ended. Screenshots go to OUTPUT.
#   second_press.sh PROGRAM SQLITE3 OUTPUT
# Runs with a display (Xvfb) and HOME pointing at a folder of its own.
#
# The clicks go to places of the window's fixed layout at 1000 x 900 at the
# top left of the screen: the right-menu button in the middle of the right
# edge; the right menu (360 units wide) with the "Tracks and Routes" heading
# (70 units), "Track manager" and "Draw track" (64 units each); the track
# manager's side menu (300 units wide below a 50-unit toolbar) whose "Misc"
# section ("Export", "Delete", "Combine tracks") shows once tracks are
# ticked; its list rows (64 units, tick boxes at their left); the combine
# view's button below its fields; the question in the middle of the window;
# and the control row at the bottom centre (while drawing: map marker,
# crosshairs, undo, check and list, 40 units each 10 apart).
set -euo pipefail

. "$(dirname "$0")/program_test_start.sh" second-press program sqlite3 output -- "$@"
window_at_top_left 1000 900
add_settings zoomButtonsVisible=false openTrackAfterLoading=false fadeOutMainMenus=false

# Ten walks, a day apart: the list shows the latest first, Walk 10 on top.
walks=()
for n in $(seq 1 10); do
  walk="$HOME/walk $n.gpx"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<gpx version="1.1" creator="second_press.sh" xmlns="http://www.topografix.com/GPX/1/1">'
    echo "<trk><name>Walk $n</name><trkseg>"
    awk -v n="$n" 'BEGIN { for (i = 0; i <= 20; i++)
      printf "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%d</ele><time>2024-06-%02dT08:%02d:00Z</time></trkpt>\n",
        46.5 + n * 0.01 + i * 0.001, 8.0 + i * 0.001, 1000 + i, n, i }'
    echo '</trkseg></trk></gpx>'
  } >"$walk"
  walks+=("$walk")
done

# double_click_at X Y WHAT: two clicks on WHAT 80 ms apart, as a hand double-clicks.
double_click_at() {
  click_in "$window" "$1" "$2" "$3" --repeat 2 --delay 80 1
}

# What the screen shows of the window's states, read at places of its layout:
# the drawing buttons, with the glyph of the list button, their last;
drawing_buttons_shown() { [ "$(pixels_like root 1A1A1A 20x20+590+850)" -ge 10 ]; }
drawing_done() { ! drawing_buttons_shown; }
# point_drawn X Y: a drawn point's green ring around (X, Y).
point_drawn() { [ "$(pixels_like root 00FF00 30x30+$(($1 - 15))+$(($2 - 15)))" -ge 20 ]; }
# the track list with its first row's "Open" button, and its tenth's;
list_shown() { shows root 855 95 E0E0E0; }
ten_rows_listed() { list_shown && shows root 855 671 E0E0E0; }
# ticked Y: the tick in the box of the row at Y;
ticked() { [ "$(pixels_like root 1A1A1A 20x20+313+$(($1 - 10)))" -ge 10 ]; }
# the side menu's entry "Combine tracks", which shows once two tracks are ticked;
combine_entry_shown() { [ "$(pixels_like root 1A1A1A 200x24+20+728)" -ge 10 ]; }
# the combine view: its button's grey face under the pointer's place;
combine_view_shown() { shows root 330 279 E0E0E0; }
# the question, its box white in the middle of the dimmed window;
question_shown() { shows root 500 400 FFFFFF; }
question_gone() { ! question_shown; }
# no progress overlay: white below the list's rows (and on the map), which it dims.
overlay_gone() { shows root 600 880 FFFFFF; }

start_window "${walks[@]}"
# The walks of the command line are imported in the background under the
# progress overlay, which takes the clicks meanwhile; a busy program starts
# the import and draws the overlay seconds after its window looks at rest.
# The import waits for a reader of the database, as it runs off the window's thread.
wait_for "$busy_seconds" "the ten walks of the command line stored" count_is 'SELECT COUNT(*) FROM TRACKS' 10
open_right_menu_entry 102 "the right menu's entry \"Track manager\""
wait_for "$busy_seconds" "the track manager page" page_shown
wait_for "$busy_seconds" "the ten walks of the command line listed" ten_rows_listed
# Back to the map.
click_at 25 25 "the page's Back button"

# "Draw track" double-clicked: drawing starts, and the second click draws no
# point on the map where the menu was.
open_right_menu
double_click_at 820 166 "the right menu's entry \"Draw track\""
wait_for "$busy_seconds" "the drawing buttons" drawing_buttons_shown
wait_for "$busy_seconds" "the right menu to close" map_shown
wait_for "$busy_seconds" "the window at rest" settled root
screenshot root -crop 1000x900+0+0 +repage "$output/second-press-draw-track.png"
! point_drawn 820 166 || fail "a point drawn where the menu was"
# The check button, fourth of the five in the control row, stores the drawing.
click_at 550 860 "the check button"
wait_for "$busy_seconds" "the drawing buttons to go" drawing_done
drawn="SELECT COUNT(*) FROM TRACKS WHERE track_name LIKE 'Drawing track%'"
points="SELECT COUNT(*) FROM TRACK_POINT JOIN TRACK_SEGMENT USING (segment_id) JOIN TRACKS USING (track_id)
        WHERE track_name LIKE 'Drawing track%'"
count_is "$drawn" 1 || fail "not one drawing track stored"
count_is "$points" 0 || fail "$(sql "$points") points stored for the drawing"

# "Combine 2 tracks" double-clicked, Walks 10 and 9 ticked: one combined
# track, and the second click opens no track from the row under the button.
open_right_menu_entry 102 "the right menu's entry \"Track manager\""
wait_for "$busy_seconds" "the track manager page" page_shown
wait_for "$busy_seconds" "the track manager at rest" settled root
# The settings are stored as each page shows: the drawn track is the open one.
stored_open() { grep '^loadedTrackIds=' "$settings" || true; }
open_before=$(stored_open)
[ -n "$open_before" ] || fail "the drawn track is not stored as open"
click_at 323 82 "the first row's tick box"
click_at 323 146 "the second row's tick box"
# A busy program draws the ticks and the entries seconds after the clicks: the
# screen at rest before then is no sign that they are there.
both_ticked() { ticked 82 && ticked 146 && combine_entry_shown; }
wait_for "$busy_seconds" "both rows ticked and the entry \"Combine tracks\"" both_ticked
wait_for "$busy_seconds" "the ticked tracks' menu entries at rest" settled root
click_at 150 740 "the track manager's entry \"Combine tracks\""
wait_for "$busy_seconds" "the combine view" combine_view_shown
wait_for "$busy_seconds" "the combine view at rest" settled root
double_click_at 380 279 "the button \"Combine 2 tracks\""
wait_for "$busy_seconds" "the list after the combination" list_shown
wait_for "$busy_seconds" "the window at rest" settled root
screenshot root -crop 1000x900+0+0 +repage "$output/second-press-combine.png"
page_shown || fail "the track manager closed: the second click opened a track"
count_is "SELECT COUNT(*) FROM TRACKS WHERE track_name = 'Combined track'" 1 || fail "not one combined track"

# "Delete" of the question for the two ticked tracks double-clicked: both
# are deleted, and the second click opens no track from the rows below.
click_at 150 676 "the track manager's entry \"Delete\""
wait_for "$busy_seconds" "the question" question_shown
wait_for "$busy_seconds" "the question at rest" settled root
double_click_at 680 483 "the question's button \"Delete\""
wait_for "$busy_seconds" "the question to close" question_gone
# The deletion runs in the background under the progress overlay: a busy
# program can leave the window undrawn for a while, which looks at rest too.
wait_for "$busy_seconds" "the deletion's progress overlay to go" overlay_gone
wait_for "$busy_seconds" "the window at rest" settled root
screenshot root -crop 1000x900+0+0 +repage "$output/second-press-delete.png"
page_shown || fail "the track manager closed: the second click opened a track"
count_is "SELECT COUNT(*) FROM TRACKS WHERE track_name IN ('Walk 9', 'Walk 10')" 0 || fail "the ticked walks stay"
count_is 'SELECT COUNT(*) FROM TRACKS' 10 || fail "$(sql 'SELECT COUNT(*) FROM TRACKS') tracks left, not 10"

stop_program
# No track was opened: the drawn one is still the only one to open at the next start.
[ "$(stored_open)" = "$open_before" ] || fail "open tracks stored: $(stored_open), before: $open_before"
echo "PASS"
