#!/usr/bin/env bash
# Runs the program as installed, away from the build folder, with a home of
# its own: the version, a page of the sample folder, and the check command,
# whose module is found where installing put it; the window's module must load
# with the libraries it links.
#
#   check_installed.sh deb PACKAGE.deb SOURCE_DIR   (the package's files, unpacked)
#   check_installed.sh prefix BUILD_DIR SOURCE_DIR  (`cmake --install` to a prefix)
set -euo pipefail
kind=$1 from=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$kind" = deb ]; then
  dpkg-deb -x "$from" "$work/root"
  prefix=$work/root/usr
else
  cmake --install "$from" --prefix "$work/root" >/dev/null
  prefix=$work/root
fi
linkloom=$prefix/bin/linkloom
export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"

"$linkloom" --version | grep -qx 'linkloom [0-9.]*'
"$linkloom" generate "$source/examples/favorites" -o "$work/links.htm" -q
grep -qi 'href="https://' "$work/links.htm"
"$linkloom" check --duplicates-only "$source/examples/favorites" >"$work/check.txt"
grep -q 'groups of duplicates' "$work/check.txt"

modules=("$prefix"/lib/*/linkloom/linkloom-window.so)
[ -f "${modules[0]}" ] || { echo "no window module under $prefix/lib" >&2; exit 1; }
python3 -c 'import ctypes, sys; ctypes.CDLL(sys.argv[1])' "${modules[0]}"
echo "$kind: ran $linkloom"
