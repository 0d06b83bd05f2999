#!/usr/bin/env bash
# Makes pictures of the program's windows for looking at by eye, and the two
# pictures of the README (docs/screenshot-main.png, docs/skin-pane.png).
#
#   scripts/screenshots.sh [FOLDER] [DATABASE]
#
# FOLDER receives every picture (default build/screenshots). DATABASE is a
# collection database (".mdb") whose profile with the most credits the profile
# display pictures show; without it those pictures are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
out=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$out"
export TRV_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
[ -n "${2:-}" ] && export TRV_DISPLAY_DB="$(realpath "$2")"
screen=(-s "-screen 0 1600x1000x24")
xvfb-run -a "${screen[@]}" build/tests/trv_screenshots
TRV_SHOT="$out/skin-pane.png" xvfb-run -a "${screen[@]}" build/tests/test_skinweb --gtest_filter='SkinWeb.FixtureProfileInThePane'
cp "$out/screenshot-main.png" "$out/skin-pane.png" docs/
echo "Pictures in $out; docs/ refreshed."
