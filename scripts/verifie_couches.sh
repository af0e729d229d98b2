#!/usr/bin/env bash
# Checks that every source folder includes only folders below it. The floors
# are those of the README's Layout section, top to bottom; a folder may
# include itself and any folder listed after it, never one listed before it,
# nor tests/ or bench/. Prints every offending line and exits 1 when there is
# one.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
cd "$racine"

# Floors from the first table after "## Layout": rows of the form | `name/` | ...
# or, in a short README, from its line "- Library floors ...": the quoted
# `name/` in the order written.
mapfile -t etages < <(awk '
  /^## Layout/ { dans = 1; next }
  dans && /^## / { exit }
  dans && /^- Library floors/ {
    ligne = $0
    while (match(ligne, /`[a-z]+\/`/)) { print substr(ligne, RSTART + 1, RLENGTH - 3); ligne = substr(ligne, RSTART + RLENGTH) }
    exit
  }
  dans && /^\| `[a-z]+\/` \|/ { t = 1; sub(/^\| `/, ""); sub(/\/`.*/, ""); print; next }
  dans && t && !/^\|/ { exit }
' README.md)
if [ "${#etages[@]}" -eq 0 ]; then
  echo "Erreur : verifie_couches : pas de table des etages dans README.md" >&2
  exit 1
fi

declare -A niveau
for i in "${!etages[@]}"; do niveau[${etages[$i]}]=$i; done

fautes=0
for dossier in "${etages[@]}"; do
  [ -d "$dossier" ] || continue
  # Every quoted include that names a top-level folder: file:line:folder.
  while IFS=: read -r fichier ligne inclus; do
    if [ -n "${niveau[$inclus]+x}" ]; then
      # A floor may include itself and the floors after it in the table.
      [ "${niveau[$inclus]}" -ge "${niveau[$dossier]}" ] && continue
      echo "$fichier:$ligne: $dossier/ includes $inclus/, which is above it"
    elif [ -d "$inclus" ]; then
      echo "$fichier:$ligne: $dossier/ includes $inclus/, which is not a floor of the library"
    else
      continue
    fi
    fautes=$((fautes + 1))
  done < <(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z_]+/' "$dossier" |
           sed -E 's/^([^:]*):([0-9]+):[^"]*"([A-Za-z_]+)\/.*/\1:\2:\3/')
done

if [ "$fautes" -gt 0 ]; then
  echo "Erreur : $fautes include(s) against the order of layers of README.md (Layout)" >&2
  exit 1
fi
echo "Layers: ${#etages[@]} floors, every include points down"
