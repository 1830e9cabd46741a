#!/usr/bin/env bash
# Fails, naming the files, when a C++ source under version control is not laid out as
# .clang-format says. To lay them out:
#   git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 64 clang-format-14 --dry-run --Werror
