; The installer: puts both programs into the suite's folder under Program Files, creates the
; suite's per-user settings folder (which the programs themselves never create), and offers
; an uninstaller that first lets the eye-care program undo its colour mode.
Unicode true
!ifndef BUILD
  !define BUILD "..\build"
!endif
!define PRODUCT "OrvaneViridel"
!define COMPANY "Brumelo"
!define VERSION "1.0.0.1002"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${BUILD}\OrvaneSetup.exe"
InstallDir "$PROGRAMFILES\${COMPANY}\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 ${COMPANY}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetOutPath "$INSTDIR"
  File "${BUILD}\bin\OrvaneVigil.exe"
  !if /FileExists "${BUILD}\bin\OrvaneViridel.exe"
    File "${BUILD}\bin\OrvaneViridel.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\OrvaneViridel.exe"
  !endif
  SetShellVarContext current
  CreateDirectory "$APPDATA\${COMPANY}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
SectionEnd

Section "Uninstall"
  ; The eye-care program puts the window colour back when told "uninstall".
  IfFileExists "$INSTDIR\OrvaneViridel.exe" 0 +2
    ExecWait '"$INSTDIR\OrvaneViridel.exe" uninstall'
  ; A running daemon would keep its file open.
  nsExec::Exec 'taskkill /f /im OrvaneVigil.exe'
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "OrvaneVigil"
  Delete "$INSTDIR\OrvaneViridel.exe"
  Delete "$INSTDIR\OrvaneVigil.exe"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
