#!/usr/bin/env bash
# Checks the house plan: a folder of the program includes only its own floor's headers and
# those of the floors below it, so no include runs back up and the libraries form no circle.
# render/ and web/ share a floor, and so do ui/ and cli/ at the top; folders of one floor
# include none of each other. Tests, benchmarks and fuzz targets stand outside the plan.
set -euo pipefail
cd "$(dirname "$0")/.."

floors=(core notation problem generate "render web" "ui cli")

floor_of() {
  local i
  for i in "${!floors[@]}"; do
    for folder in ${floors[$i]}; do
      if [[ $folder == "$1" ]]; then
        echo "$i"
        return
      fi
    done
  done
  echo -1
}

status=0
for i in "${!floors[@]}"; do
  for folder in ${floors[$i]}; do
    while IFS= read -r line; do
      file=${line%%:*}
      included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<< "$line")
      below=$(floor_of "$included")
      if ((below < 0)); then continue; fi
      if ((below > i)) || { ((below == i)) && [[ $included != "$folder" ]]; }; then
        echo "$file includes $included/, which is not below $folder/" >&2
        status=1
      fi
    done < <(grep -rn --include='*.cpp' --include='*.h' '^#include "[^/"]*/' "$folder" || true)
  done
done
exit "$status"
