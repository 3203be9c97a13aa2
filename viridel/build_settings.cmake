# The eye-care program's build settings, each with its default. A release build sets them on
# the CMake command line, for example
#   cmake -DORVANE_TRUSTED_SIGNERS="3f9a...c2" ...
# The defaults sit on the reserved example domain, so that a developer's build never reaches
# a real service.
include_guard(GLOBAL)

# Where usage reports go: scheme and host only; the program appends "/" and the report path.
set(ORVANE_STATS_ENDPOINT "http://stats.example.com" CACHE STRING
  "Statistics endpoint of the usage reports (scheme and host)")
# The page the books button ("More") opens in the browser.
set(ORVANE_HEALTH_TIPS_URL "https://www.example.com/orvane/health-tips" CACHE STRING
  "Health-tips page")
# The page the program opens when a companion file fails its check.
set(ORVANE_DOWNLOAD_URL "https://www.example.com/orvane/download" CACHE STRING
  "Download page shown after a damaged installation")
# The certificates whose signatures the program trusts on the suite's libraries: the
# SHA-256 fingerprints of the signer certificates (of their DER encoding), 64 hexadecimal
# digits each, separated by semicolons. Get one with
#   openssl x509 -in signer.pem -outform DER | sha256sum
# Empty (the default): no suite library loads, however it is signed, and the statistics stay
# off. Named: a suite library must carry a valid signature by one of them, and sit, with
# every folder above it, where only administrators can change it. The daemon is pinned by
# its digest instead (viridel/program.cmake).
set(ORVANE_TRUSTED_SIGNERS "" CACHE STRING
  "SHA-256 fingerprints of trusted signer certificates, separated by semicolons")

include(${CMAKE_CURRENT_LIST_DIR}/trusted_signers.cmake)

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
  ${CMAKE_BINARY_DIR}/generated/viridel/build_settings.h @ONLY)
