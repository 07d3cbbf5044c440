#!/usr/bin/env bash
# scripts/deb-src on throw-away apt roots (the machine's apt.conf.d and keyrings, a sources
# configuration of the test's own, lists and cache in a temporary folder; the machine's own
# configuration is only read): a one-line sources.list only, a deb822 file only, and both for
# one archive with different Signed-By (there with the entries an earlier set-up wrote, which apt
# refuses). Each must end with one deb-src entry per archive, apt refusing nothing, `apt-get
# source` finding a package, and a second run (another update) writing the same. An archive that cannot be reached
# is left out; a failing update leaves the configuration as it was. The archive is the first one
# the machine's own apt configuration names. Usage: tests/web/deb-src-test.sh
set -uo pipefail  # no -e: each check reads the status of the command before it
cd "$(dirname "$0")/../.." || exit 1

read -r uri suite < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' | head -1)
[ -n "${uri:-}" ] || { echo "deb-src test: the machine's apt configuration names no archive"; exit 1; }
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# shellcheck source=tests/web/checks.sh
source tests/web/checks.sh

new_root() {  # name -> prints the root
  local r="$work/$1"
  mkdir -p "$r/etc/apt/sources.list.d" "$r/etc/apt/preferences.d" "$r/var/lib/apt/lists/partial" \
    "$r/var/cache/apt/archives/partial"
  for d in trusted.gpg.d apt.conf.d; do [ -d "/etc/apt/$d" ] && cp -r "/etc/apt/$d" "$r/etc/apt/"; done
  cat >"$r/apt.conf" <<CONF
Dir::Etc "$r/etc/apt";
Dir::State "$r/var/lib/apt";
Dir::Cache "$r/var/cache/apt";
APT::Sandbox::User "root";
Acquire::Languages "none";
// Only the source indexes are fetched: the entries are read and checked all the same.
Acquire::IndexTargets::deb::Packages::DefaultEnabled "false";
CONF
  echo "$r"
}

one_line() { echo "deb $uri $suite main" >"$1/etc/apt/sources.list"; }
deb822() {
  printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' "$uri" "$suite" \
    "$keyring" >"$1/etc/apt/sources.list.d/archive.sources"
}

for layout in one-line deb822 both; do
  r="$(new_root "$layout")"
  case "$layout" in
    one-line) one_line "$r" ;;
    deb822) deb822 "$r" ;;
    both)
      one_line "$r"
      deb822 "$r"
      # What the earlier set-up wrote: a copy of every entry, so the one-line copy (no Signed-By)
      # comes after the deb822 one for the same archive.
      sed 's/^deb /deb-src /' "$r/etc/apt/sources.list" >"$r/etc/apt/sources.list.d/tamberlune-deb-src.list"
      sed 's/^Types: deb$/Types: deb-src/' "$r/etc/apt/sources.list.d/archive.sources" \
        >"$r/etc/apt/sources.list.d/tamberlune-deb-src.sources"
      refused="$(APT_CONFIG="$r/apt.conf" apt-cache policy 2>&1)"
      [[ "$refused" == *"E: Conflicting values set for option Signed-By"* ]]
      check "both: the earlier set-up's entries are refused by apt" $?
      ;;
  esac
  export APT_CONFIG="$r/apt.conf"
  said="$(python3 scripts/deb-src --log "$r/log" 2>&1)" && status=0 || status=$?
  check "$layout: the entries are added and apt-get update passes" "$status" "$said | $(grep '^[EW]:' "$r/log" | head -3)"
  sources="$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Sources' 2>/dev/null | sort | uniq -c)"
  [ "$(echo "$sources" | wc -l)" -eq 1 ] && [[ "$sources" =~ ^\ *1\  ]]
  check "$layout: one deb-src entry for the archive" $? "$sources"
  apt-get source --print-uris -qq libsdl2 >"$r/uris" 2>&1
  check "$layout: apt-get source finds a package" $? "$(head -3 "$r/uris")"
  first="$(cat "$r"/etc/apt/sources.list.d/tamberlune-*)"
  again="$(python3 scripts/deb-src --log "$r/log" 2>&1)" && [ "$(cat "$r"/etc/apt/sources.list.d/tamberlune-*)" = "$first" ]
  check "$layout: a second run writes the same" $? "$again"
  unset APT_CONFIG
  rm -rf "$r"
done

# An archive that cannot be reached (a dead loopback port) is left out; the other keeps its entry.
r="$(new_root unreachable)"
one_line "$r"
echo "deb [trusted=yes] http://127.0.0.1:9/nothing $suite main" >>"$r/etc/apt/sources.list"
said="$(APT_CONFIG="$r/apt.conf" python3 scripts/deb-src --log "$r/log" 2>&1)"
status=$?
[ "$status" -eq 0 ] && [[ "$said" == *"left out"*127.0.0.1* ]] &&
  ! grep -q 127.0.0.1 "$r"/etc/apt/sources.list.d/tamberlune-*
check "an archive that cannot be reached is left out" $? "exit $status: $said"
rm -rf "$r"

# An update that fails (its lists folder cannot be made): what was added goes again.
r="$(new_root failing)"
one_line "$r"
echo "Dir::State::lists \"$r/apt.conf/lists/\";" >>"$r/apt.conf"
before="$(cd "$r/etc/apt" && find . -type f | sort | xargs sha256sum)"
said="$(APT_CONFIG="$r/apt.conf" python3 scripts/deb-src --log "$r/log" 2>&1)"
status=$?
after="$(cd "$r/etc/apt" && find . -type f | sort | xargs sha256sum)"
[ "$status" -eq 1 ] && [ "$before" = "$after" ] && [ "$(echo "$said" | wc -l)" -eq 1 ] && [[ "$said" == *removed* ]]
check "a failed update removes the added entries and says so in one line" $? "exit $status: $said"

checks_done deb-src
