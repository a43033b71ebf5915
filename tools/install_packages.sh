#!/usr/bin/env bash
# Installs the Debian packages of the groups of tools/packages.txt named on
# the command line that are missing, with apt-get as root or through sudo
# otherwise.
#
#   tools/install_packages.sh GROUP...          install what is missing
#   tools/install_packages.sh --list GROUP...   print the groups' packages
#
# A package counts as there when it is installed or when an installed
# package provides it: a Node.js that brings its own npm conflicts with
# Debian's npm, and asking apt for that one would fail. Needs nothing but
# bash, dpkg and apt, so that CI can run it on a bare Debian machine.
set -euo pipefail
package_list="$(cd "$(dirname "$0")" && pwd)/packages.txt"

# The packages of groups "$@", one a line, each once, in the file's order.
# An unknown group fails, so that a misspelt name cannot install nothing.
packages_of_groups() {
    local -A wanted=() found=() listed=()
    local group line current="" word
    local -a words
    for group in "$@"; do
        wanted[$group]=1
    done
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}
        if [[ $line =~ ^[[:space:]]*\[([^]]*)\][[:space:]]*$ ]]; then
            current=${BASH_REMATCH[1]}
            [ -n "${wanted[$current]:-}" ] && found[$current]=1
            continue
        fi
        if [ -z "$current" ] || [ -z "${wanted[$current]:-}" ]; then
            continue
        fi
        read -ra words <<< "$line"
        for word in "${words[@]}"; do
            [ -n "${listed[$word]:-}" ] && continue
            listed[$word]=1
            echo "$word"
        done
    done < "$package_list"
    for group in "$@"; do
        if [ -z "${found[$group]:-}" ]; then
            echo "$0: no group [$group] in $package_list" >&2
            return 2
        fi
    done
}

# The names of the installed packages and of what they provide, one a line.
installed_names() {
    local status name provides item
    local -a items
    while IFS='|' read -r status name provides; do
        [[ $status == ii* ]] || continue
        echo "$name"
        IFS=',' read -ra items <<< "$provides"
        for item in "${items[@]}"; do
            item=${item%%(*}  # "npm (= 1.2)": the name alone
            item=${item//[[:space:]]/}
            [ -n "$item" ] && echo "$item"
        done
    done < <(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n')
}

list_only=0
if [ "${1:-}" = "--list" ]; then
    list_only=1
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--list] GROUP... (groups of $package_list)" >&2
    exit 2
fi
packages=$(packages_of_groups "$@")
if [ $list_only -eq 1 ]; then
    echo "$packages"
    exit 0
fi

declare -A present=()
while IFS= read -r name; do
    present[$name]=1
done < <(installed_names)
missing=()
while IFS= read -r package; do
    [ -n "${present[$package]:-}" ] || missing+=("$package")
done <<< "$packages"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
