#!/usr/bin/env bash
# The layer check refuses what it is there to refuse: on a copy of the game, one upward include
# between the game's floors fails it, naming the file, while the tree as it stands passes.
#   layer_rules_refuse.sh <source root>
set -euo pipefail
root=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$root/game" "$scratch/game"
check="$root/scripts/check-layers"

"$check" "$scratch" >/dev/null 2>&1 || { echo "the unchanged copy fails the check" >&2; exit 1; }

# name, file, include line: each must fail the check on its own.
cases=(
  "util reaching the screens|game/util/logs.h|#include \"game/screens/hud.h\""
  "the store reaching a screen|game/data/storage.cpp|#include \"game/screens/hud.h\""
  "an allowed header from another file|game/data/skin.cpp|#include \"game/core/const.h\""
  "the settings reaching their dialog|game/services/game_settings.cpp|  #  include \"game/screens/settings_dialog.h\""
  "a folder without a floor|game/core/const.cpp|#include \"game/extras/thing.h\""
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name file line <<<"$entry"
  rm -rf "$scratch/game" && cp -r "$root/game" "$scratch/game"
  printf '%s\n' "$line" >>"$scratch/$file"
  if out=$("$check" "$scratch" 2>&1); then
    echo "not refused: $name ($file)" >&2
    failed=1
  elif ! grep -q "$file" <<<"$out"; then
    echo "refused without naming $file: $name" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "the layer check refuses every upward include tried"
exit "$failed"
