#!/usr/bin/env bash
# Makes the README's screenshots on a virtual display (Xvfb on :97, with
# openbox placing and focusing the windows), driving the desktop program
# through its keys as a user would: the main window after a check of
# samples/site with its counts and summary, the problems window, the list of
# every message, an HTML source with a message's explanation, its line-break
# marks and the find bar, the progress window while a larger generated site
# is checked (when it shows long enough to be caught), and the About box.
# The PNGs go to docs/images/. Settings and records are kept in a fresh
# folder, so the pictures do not depend on the user's own.
#   tools/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=docs/images
# Where, in the main window, the source's message list shows the message
# the picture explains.
MESSAGE_ROW_Y=${MESSAGE_ROW_Y:-419}

if [ "${1:-}" != --on-display ]; then
  source tools/packages.sh
  install_missing_packages
  install_missing_packages xvfb openbox imagemagick xdotool
  Xvfb :97 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  wm=
  trap 'kill ${wm:+"$wm"} "$xvfb" 2>/dev/null || true' EXIT
  sleep 1
  DISPLAY=:97 openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  DISPLAY=:97 "$0" --on-display
  exit
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TARVEL_HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$TARVEL_HOME" "$XDG_RUNTIME_DIR" "$OUT"
chmod 700 "$XDG_RUNTIME_DIR"

# The visible top-level windows of the program.
windows() { xdotool search --onlyvisible --class tarvel 2>/dev/null || true; }

# Waits up to $2 seconds for a visible window that is not one of $1.
new_window() {
  local known=$1 until=$((SECONDS + $2)) id
  while [ $SECONDS -lt "$until" ]; do
    for id in $(windows); do
      grep -qx "$id" <<<"$known" || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

shoot() { import -window "$1" "$OUT/$2.png" && echo "screenshots.sh: $OUT/$2.png"; }

# Starts the program through ./run.sh on the given paths; sets $pid, $main.
start() {
  ./run.sh "$@" >"$scratch/run.log" 2>&1 &
  pid=$!
  main=$(new_window "" 900) || { cat "$scratch/run.log" >&2; exit 1; }
  xdotool windowfocus --sync "$main"
  sleep 1
}

stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

# 1. The sample site, checked (F9), then the problems window (Ctrl+Shift+M),
# the list of every message (Alt+H, M), the About box (Alt+H, V), then the
# first page (errors.html) opened in the editor with its messages (a click
# selects its row, Alt+F, E opens it) and a message chosen, explained below.
start samples/site
xdotool windowsize --sync "$main" 980 493  # wide enough for the count columns
xdotool key F9
sleep 3
shoot "$main" main-window
xdotool windowfocus --sync "$main"  # the progress window took the focus with it
xdotool key ctrl+shift+m
if problems=$(new_window "$main" 10); then
  sleep 0.5
  shoot "$problems" problems-window
  xdotool windowclose "$problems"
fi
sleep 0.5
xdotool windowfocus --sync "$main"
xdotool key alt+h m
if messages=$(new_window "$main" 10); then
  sleep 0.5
  xdotool type --delay 50 "end-tag"
  sleep 0.5
  shoot "$messages" message-list
  xdotool windowclose "$messages"
fi
sleep 0.5
xdotool windowfocus --sync "$main"
xdotool key alt+h v
if about=$(new_window "$main" 10); then
  sleep 0.5
  shoot "$about" about-box
  xdotool key Return
fi
sleep 0.5
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 60 101 click 1
xdotool key alt+f e
sleep 2
# The message list's row of the first "</b>" that found no open element.
xdotool mousemove --window "$main" 120 "$MESSAGE_ROW_Y" click 1
sleep 0.5
shoot "$main" source-editor
# Its line-break marks and the status bar, then the find bar with the
# replace row (Ctrl+H) after a word was found (F3).
shoot "$main" line-breaks
xdotool key ctrl+h
sleep 0.5
xdotool type --delay 50 "font"
xdotool key F3
sleep 0.5
shoot "$main" find-bar
xdotool key Escape
sleep 0.5
# Its page details (Ctrl+P), then the settings dialog (Alt+O, O).
xdotool key ctrl+p
if details=$(new_window "$main" 10); then
  sleep 0.5
  shoot "$details" page-details
  xdotool key Escape
fi
sleep 0.5
xdotool windowfocus --sync "$main"
xdotool key alt+o o
if settings=$(new_window "$main" 10); then
  sleep 0.5
  shoot "$settings" settings-dialog
  xdotool key Escape
fi
# The open source would make the end ask first: closed (Ctrl+Q).
sleep 0.5
xdotool windowfocus --sync "$main"
xdotool key ctrl+q
sleep 0.5
stop

# 2. A site large enough that its check takes a while, for the progress window.
python3 bench/gen_site.py "$scratch/site" --pages 20000 --seed 1 >/dev/null
start "$scratch/site"
xdotool key F9
if progress=$(new_window "$main" 20); then
  sleep 0.05
  shoot "$progress" progress-window ||
    echo "screenshots.sh: the progress window closed before it could be taken" >&2
else
  echo "screenshots.sh: no progress window showed; $OUT/progress-window.png left as it was" >&2
fi
stop
