#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks it with the Debian
# tools, extracts it into a scratch root and runs the installed program as a
# normal user would: its data must land in $XDG_DATA_HOME/billprint.
set -euo pipefail
build=$1
cd "$build"
rm -f billprint_*_amd64.deb
cpack -G DEB > cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls billprint_*_amd64.deb)
echo "package: $deb"
info=$(dpkg-deb --info "$deb")
grep -q '^ Package: billprint$' <<<"$info"
grep -Eq '^ Depends: .*libqt6core6' <<<"$info" || { echo "Depends lacks the Qt libraries:"; echo "$info"; exit 1; }
grep -Eq '^ Depends: .*libqt6sql6-sqlite' <<<"$info"
contents=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/billprint ./usr/share/applications/billprint.desktop \
         ./usr/share/icons/hicolor/scalable/apps/billprint.svg \
         ./usr/share/metainfo/org.billprint.billprint.metainfo.xml ./usr/share/man/man1/billprint.1.gz; do
  grep -q " $f\$" <<<"$contents" || { echo "missing in the package: $f"; exit 1; }
done
scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
dpkg-deb -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/billprint.desktop"
appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/org.billprint.billprint.metainfo.xml"
gzip -t "$scratch/root/usr/share/man/man1/billprint.1.gz"
# The installed folder is not the user's: nothing may be written beside the program.
chmod -R a-w "$scratch/root/usr"
home="$scratch/home"
mkdir -p "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$home"
  as_user=(runuser -u nobody --)
fi
run() { "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$scratch/root/usr/bin/billprint" "$@"; }
run --version | grep -q '^billprint 9\.'
run init
test -s "$home/.local/share/billprint/Data/EPData.ini" || { echo "data not in \$XDG_DATA_HOME/billprint"; exit 1; }
test ! -e "$scratch/root/usr/bin/Data"
echo "package checks passed"
