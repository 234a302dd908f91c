# Installs what the build needs when it is missing (a fresh Debian machine, as root).
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
command -v jedutil >/dev/null || need+=(mame-tools)   # judges the JEDEC files in the tests
command -v berkeley-abc >/dev/null || need+=(berkeley-abc)   # judges the PLA files in the tests
command -v srec_cat >/dev/null || need+=(srecord)   # reads the ASCII-hex files in the tests
if [ "${VORN_WANT_CLANG:-0}" = 1 ]; then
  command -v clang++ >/dev/null || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
