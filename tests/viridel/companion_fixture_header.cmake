# cmake -DPROGRAM=<exe> -DSIGNER_A=<hex> -DSIGNER_B=<hex> -DOUT=<header> -P companion_fixture_header.cmake
# Writes the companion test's header: the two signers' fingerprints and the SHA-256 of the
# unsigned fixture program, taken here on the host, apart from the code under test.
file(SHA256 "${PROGRAM}" digest)
file(WRITE "${OUT}"
  "// Written by the build.\n#pragma once\n"
  "#define COMPANION_SIGNER_A L\"${SIGNER_A}\"\n"
  "#define COMPANION_SIGNER_B L\"${SIGNER_B}\"\n"
  "#define COMPANION_UNSIGNED_SHA256 L\"${digest}\"\n")
