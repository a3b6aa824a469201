#!/usr/bin/env bash
# Checks the includes of the tree at SOURCE_ROOT against the layering:
#   - a project include names the layer it comes from ("core/Conversions.h",
#     the source tree being the include root); only moc's files are bare;
#   - each layer includes only the layers it stands on:
#       core/      core/, and nothing outside the C++ standard library
#       files/     core/, files/, and no Qt
#       net/       core/, net/, and no Qt
#       cli/       core/, files/, cli/, and no Qt; of net/ only the loader's
#                  interface (net/Checker.h, net/Loader.h), never the module
#       platform/  core/, files/, platform/
#       ui/        core/, platform/, ui/
#       app/       platform/, ui/, app/
#     (tests/, bench/ and fuzz/ may include any layer);
#   - libcurl (<curl/...>) only in net/, the one layer that speaks to the
#     network (and is loaded only when a run asks a server);
#   - the list pipeline of cli/ and its run against the server work on
#     addresses and answers, never on the command line (cli/Arguments.h).
# Prints each include that breaks a rule and fails when there is one.
# Usage: check_includes.sh SOURCE_ROOT
set -euo pipefail

root=$1
cd "$root"

# The headers of the C++20 standard library, the C headers in their C++ form included.
standard=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
cwctype deque exception execution filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
stop_token streambuf string string_view syncstream system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant vector version "
standard=${standard//$'\n'/ }

layers=(core files net cli platform ui app tests bench fuzz)
declare -A stands_on=(
    [core]="core"
    [files]="core files"
    [net]="core net"
    [cli]="core files cli net"
    [platform]="core files platform"
    [ui]="core platform ui"
    [app]="platform ui app"
)

# What cli/ may include of net/: the interface and the loader, which link no
# HTTP library.
net_interface=" net/Checker.h net/Loader.h "

# The files of cli/ that never see the command line that asked for a list.
pipeline=" cli/ListPipeline.h cli/ListPipeline.cpp cli/ListSinks.h cli/CheckedRun.h cli/CheckedRun.cpp "

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
qt_header='^(Qt[A-Za-z]*/|Q[A-Za-z0-9_]*$|q[a-z0-9_]*\.h$)'

broken=0
# complain FILE LINE INCLUDE WHY
complain() {
    echo "$1:$2: includes $3: $4"
    broken=1
}

while IFS= read -r -d '' file; do
    layer=${file%%/*}
    while IFS=: read -r line_number line; do
        [[ $line =~ $include_line ]] || continue
        name=${BASH_REMATCH[2]}
        if [ "${BASH_REMATCH[1]}" = '"' ]; then
            [[ $name == *.moc ]] && continue
            included=${name%%/*}
            if [ "$included" = "$name" ] || [[ " ${layers[*]} " != *" $included "* ]]; then
                complain "$file" "$line_number" "\"$name\"" "an include names its layer, as in \"core/Conversions.h\""
            elif [ -n "${stands_on[$layer]:-}" ] && [[ " ${stands_on[$layer]} " != *" $included "* ]]; then
                complain "$file" "$line_number" "\"$name\"" "$layer/ stands on ${stands_on[$layer]// //, }/ only"
            elif [ "$layer" = cli ] && [ "$included" = net ] && [[ $net_interface != *" $name "* ]]; then
                complain "$file" "$line_number" "\"$name\"" "cli/ reaches net/ only through${net_interface% }"
            elif [ "$name" = cli/Arguments.h ] && [[ $pipeline == *" $file "* ]]; then
                complain "$file" "$line_number" "\"$name\"" "the list pipeline knows nothing of the command line"
            fi
        elif [ "$layer" = core ] && [[ $standard != *" $name "* ]]; then
            complain "$file" "$line_number" "<$name>" "core/ takes nothing beyond the C++ standard library"
        elif [[ " cli files net " == *" $layer "* ]] && [[ $name =~ $qt_header ]]; then
            complain "$file" "$line_number" "<$name>" "$layer/ does without Qt"
        elif [[ $name == curl/* ]] && [[ " net tests bench fuzz " != *" $layer "* ]]; then
            complain "$file" "$line_number" "<$name>" "only net/ speaks to the network"
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find "${layers[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null)

[ "$broken" -eq 0 ] && echo "the includes keep to the layers"
exit "$broken"
