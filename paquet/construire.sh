#!/usr/bin/env bash
# Le paquet Debian natif de magasin, reproductible : le programme construit dans son propre
# arbre (tests coupés), installé dans une racine de travail, dépouillé, son manuel et son
# journal compressés sans date, chaque date ramenée à SOURCE_DATE_EPOCH (celle du dernier
# commit, ou de la dernière entrée de CHANGELOG.md), puis assemblé par dpkg-deb.
# Usage : paquet/construire.sh [ARBRE]  (par défaut build-paquet) ; écrit ARBRE/magasin_*.deb.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
arbre=$(mkdir -p "${1:-$source/build-paquet}" && cd "${1:-$source/build-paquet}" && pwd)

cmake -S "$source" --preset programme -B "$arbre" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
# JOBS, comme pour make : le nombre de constructions en parallèle (par défaut, les cœurs que nproc voit).
cmake --build "$arbre" -j "${JOBS:-$(nproc)}" --target magasin >/dev/null
# shellcheck source=/dev/null
. "$arbre/paquet.env"
# La version du paquet est celle de project() ; le journal du paquet vient de CHANGELOG.md, dont
# la première entrée doit donc être celle de cette version.
premiere=$(sed -n 's/^## \[\([^]]*\)\].*/\1/p' "$source/CHANGELOG.md" | head -n 1)
if [ "$premiere" != "$VERSION" ]; then
  echo "paquet : project() donne la version $VERSION, mais la première entrée de CHANGELOG.md est" \
    "« ${premiere:-aucune} » : ajoutez-y « ## [$VERSION] - AAAA-MM-JJ » et ses changements." >&2
  exit 1
fi
export SOURCE_DATE_EPOCH=$EPOQUE
architecture=$(dpkg --print-architecture)

racine=$arbre/racine
rm -rf "$racine"
DESTDIR=$racine cmake --install "$arbre" --strip >/dev/null
strip --remove-section=.comment "$racine/usr/bin/magasin"  # la version du compilateur n'y sert à rien
doc=$racine/usr/share/doc/magasin
# Le paquet dit sa licence dans copyright et son histoire dans changelog.gz, à la manière Debian.
rm "$doc/LICENSE" "$doc/CHANGELOG.md"
gzip -9n "$racine/usr/share/man/man1/magasin.1"
cp "$source/paquet/copyright" "$doc/copyright"
"$source/paquet/changelog-debian.sh" "$source/CHANGELOG.md" | gzip -9n >"$doc/changelog.gz"
mkdir -p "$racine/usr/share/lintian/overrides"
cp "$source/paquet/lintian-overrides" "$racine/usr/share/lintian/overrides/magasin"

mkdir "$racine/DEBIAN"
(cd "$racine" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$racine/DEBIAN/md5sums"
taille=$(du -sk --apparent-size "$racine/usr" | cut -f1)
sed -e "s/@VERSION@/$VERSION/" -e "s/@ARCHITECTURE@/$architecture/" -e "s/@TAILLE@/$taille/" \
  "$source/paquet/control.in" >"$racine/DEBIAN/control"
find "$racine" -type d -exec chmod 0755 {} +
find "$racine" -type f -exec chmod 0644 {} +
chmod 0755 "$racine/usr/bin/magasin"
find "$racine" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

paquet=$arbre/magasin_${VERSION}_$architecture.deb
dpkg-deb --root-owner-group -Zxz --build "$racine" "$paquet" >/dev/null
echo "$paquet"
