# cmake -DDAEMON=<OrvaneVigil.exe> -DOUT=<source> -P daemon_digest.cmake
# Writes the daemon's SHA-256 as the array OrvaneDaemonSha256 (viridel/daemon_digest.h).
cmake_minimum_required(VERSION 3.21)  # file(COPY_FILE ... ONLY_IF_DIFFERENT)
file(SHA256 "${DAEMON}" digest)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${digest}")
file(WRITE "${OUT}.tmp"
  "// Written by the build from the daemon it was linked with.\n"
  "#include \"viridel/daemon_digest.h\"\n\n"
  "const BYTE OrvaneDaemonSha256[32] = {${bytes}};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
