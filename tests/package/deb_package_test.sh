#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a scratch
# directory and runs each unpacked program's --version; checks that the
# manual pages, the README, the copyright file and the Debian changelog are
# in it and that the dependencies name the packages of the shared libraries
# the programs link, and that a plain `cmake --install` leaves those two
# Debian files out.
#   deb_package_test.sh CPACK BUILD_DIR VERSION PACKAGE_VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3 package_version=$4
programs=(ballorum blalarm blcheck bldemo blreport)
pages=(ballorum.1.gz blalarm.1.gz blcheck.1.gz bldemo.1.gz blreport.1.gz)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Version)" = "$package_version" ] || fail "package version is not $package_version"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libncursesw libsodium; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$scratch/root"
found=$(ls "$scratch/root/usr/bin" | sort | tr '\n' ' ')
expected=$(printf '%s\n' "${programs[@]}" | sort | tr '\n' ' ')
[ "$found" = "$expected" ] || fail "programs: '$found', expected '$expected'"
for program in "${programs[@]}"; do
  said=$("$scratch/root/usr/bin/$program" --version) || fail "$program --version failed"
  [ "$said" = "$program $version" ] || fail "$program --version said '$said'"
done
for page in "${pages[@]}"; do
  [ -s "$scratch/root/usr/share/man/man1/$page" ] || fail "no manual page $page"
done
doc=$scratch/root/usr/share/doc/ballorum
[ -s "$doc/README.md" ] || fail "no README"
contents=$(dpkg-deb -c "$deb")
for file in copyright changelog.Debian.gz; do
  grep -q "^-rw-r--r-- root/root .* \./usr/share/doc/ballorum/$file\$" <<<"$contents" ||
    fail "no $file (mode 644, root) in the package"
done
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "copyright file lacks the machine-readable Format line"
[ "$(gzip -dc "$doc/changelog.Debian.gz" | head -n 1)" = "ballorum ($package_version) unstable; urgency=medium" ] ||
  fail "changelog does not open with version $package_version"
"$(dirname "$cpack")/cmake" --install "$build" --prefix "$scratch/plain" >/dev/null
[ -s "$scratch/plain/share/doc/ballorum/README.md" ] || fail "cmake --install put no README"
[ ! -e "$scratch/plain/share/doc/ballorum/copyright" ] || fail "cmake --install put the Debian copyright file"
echo "ok: $(basename "$deb"): ${programs[*]} run; Depends: $depends"
