#!/usr/bin/env bash
# no_folder_names.sh SOURCE_DIR BUILD_DIR PROGRAM...: none of the programs holds the path of the
# sources or of the build folder (in its debug information, its file names or its texts), the
# cause of builds that differ by the folder they were made in. bench/reproducible.sh compares
# two whole builds.
set -euo pipefail
source=$1 build=$2
shift 2
status=0
for program in "$@"; do
  for folder in "$source" "$build"; do
    count=$(grep -c -a -F -- "$folder" "$program" || true)
    if ((count > 0)); then
      echo "FAIL: $program holds $folder $count times" >&2
      status=1
    fi
  done
done
exit $status
