# The generated designs that the benchmark scripts and the growth check
# compile, written to stdout. Sourced; $root is the source tree.
designHeader() {
    printf 'Name     %s;\nPartno   S1;\nRevision 01;\nDate     01/01/27;\nDesigner Vorn;\nCompany  Vorn;\n' "$1"
    printf 'Assembly Bench;\nLocation U1;\nDevice   virtual;\n\n'
}
# xorDesign N: the exclusive-or of N inputs on the virtual device.
xorDesign() {
    local n=$1 i
    designHeader "xor$n"
    for ((i = 0; i < n; i++)); do echo "PIN 0 = a$i;"; done
    echo "PIN 0 = y;"
    printf 'y = a0'
    for ((i = 1; i < n; i++)); do printf '\n  $ a%d' "$i"; done
    echo ';'
}
# productDesign N: a product of N three-input sums (3^N terms multiplied out).
productDesign() {
    local n=$1 i
    designHeader "product$n"
    for ((i = 0; i < n; i++)); do echo "PIN 0 = [a$i, b$i, c$i];"; done
    echo "PIN 0 = y;"
    printf 'y = (a0 # b0 # c0)'
    for ((i = 1; i < n; i++)); do printf '\n  & (a%d # b%d # c%d)' "$i" "$i" "$i"; done
    echo ';'
}
# unusedDesign N: examples/counter.pld with N equations that nothing reads.
unusedDesign() {
    cat "$root/examples/counter.pld"
    awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "u%d = en & q0;\n", i }'
}
