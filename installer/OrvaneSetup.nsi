; The setup program. It installs both programs for the whole machine under Program Files,
; creates the suite's per-user settings folder (which the programs themselves never create),
; adds a Start-menu shortcut and an entry in the list of installed programs. Installing over
; a running installation ends the programs first and starts the daemon again afterwards when
; the reminder is on. The uninstaller first lets the eye-care program give the window colour
; back, then ends the programs, removes the daemon's log-on entry, the files, the shortcut
; and the entry; the user's settings file stays unless the user ticks the box that removes it.
;
; scripts/build-installer.sh compiles it and defines VERSION, COPYRIGHT, PROGRAMS (the folder
; of the release programs), ICON and OUTFILE, and SIGN when the release is signed.
Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define PRODUCT "OrvaneViridel"
!define PUBLISHER "Brumelo"
!define DAEMON "OrvaneVigil.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; Per user: valid while the shell folders are those of the current user.
!define SETTINGS_FOLDER "$APPDATA\Brumelo"
!define SETTINGS_FILE "${SETTINGS_FOLDER}\OrvaneViridel.ini"
!define SYNCHRONIZE 0x00100000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; A signed release signs the uninstaller before it is packed and the setup program once it is
; written: SIGN is a command line in which %1 stands for the file.
!ifdef SIGN
  !uninstfinalize '${SIGN}' = 0
  !finalize '${SIGN}' = 0
!endif
InstallDir "$PROGRAMFILES\${PUBLISHER}\${PRODUCT}"
; Installing again offers the folder of the installation that is there.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
; The eye-care program asks for administrator rights itself, and the files go where only
; administrators may write.
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\OrvaneViridel.exe"
; The finish page's picture, made from the program's icon (from the source tree's top):
;   convert -size 164x314 gradient:'rgb(232,245,234)-rgb(176,214,181)' \
;     \( 'resources/viridel/OrvaneViridel.ico[3]' -resize 112x112 \) -gravity north \
;     -geometry +0+60 -composite -type truecolor BMP3:installer/wizard.bmp
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}\wizard.bmp"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
UninstPage custom un.OptionsPageShow un.OptionsPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one used where the user's language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

!macro VERSION_KEYS LANG DESCRIPTION
  VIAddVersionKey /LANG=${LANG} "ProductName" "${PRODUCT}"
  VIAddVersionKey /LANG=${LANG} "CompanyName" "${PUBLISHER}"
  VIAddVersionKey /LANG=${LANG} "FileDescription" "${DESCRIPTION}"
  VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "ProductVersion" "${VERSION}"
  VIAddVersionKey /LANG=${LANG} "LegalCopyright" "${COPYRIGHT}"
!macroend
!insertmacro VERSION_KEYS ${LANG_ENGLISH} "${PRODUCT} setup"
!insertmacro VERSION_KEYS ${LANG_SIMPCHINESE} "护眼助手 安装程序"

LangString SHORTCUT_DESCRIPTION ${LANG_ENGLISH} "Eye-protection colour and rest reminder"
LangString SHORTCUT_DESCRIPTION ${LANG_SIMPCHINESE} "护眼助手"
LangString UN_OPTIONS_TITLE ${LANG_ENGLISH} "Uninstall ${PRODUCT}"
LangString UN_OPTIONS_TITLE ${LANG_SIMPCHINESE} "卸载 ${PRODUCT}"
LangString UN_OPTIONS_SUBTITLE ${LANG_ENGLISH} "Remove ${PRODUCT} from this computer."
LangString UN_OPTIONS_SUBTITLE ${LANG_SIMPCHINESE} "从这台计算机中删除 ${PRODUCT}。"
LangString UN_OPTIONS_TEXT ${LANG_ENGLISH} "${PRODUCT} will be removed from $INSTDIR.$\r$\n$\r$\nIf the eye-protection colour is on, the window colour becomes white again. The rest reminder stops and no longer starts when you log on.$\r$\n$\r$\nClick Uninstall to continue."
LangString UN_OPTIONS_TEXT ${LANG_SIMPCHINESE} "将从 $INSTDIR 中删除 ${PRODUCT}。$\r$\n$\r$\n如果护眼颜色已开启，窗口颜色将恢复为白色。休息提醒将停止，登录时也不再启动。$\r$\n$\r$\n单击“卸载”继续。"
LangString UN_REMOVE_SETTINGS ${LANG_ENGLISH} "Also remove my settings (switches, reminder interval and rest time)"
LangString UN_REMOVE_SETTINGS ${LANG_SIMPCHINESE} "同时删除我的设置（开关、提醒间隔和休息时间）"

Var DaemonEnded
Var RemoveSettings
Var RemoveSettingsBox

; Waits, at most ten seconds, until the process that holds the named single-instance mutex
; has ended: both programs take theirs at start and keep it to the end.
!macro WAIT_FOR_MUTEX_RELEASE NAME
  System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${NAME}") p.r1'
  ${If} $1 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r1, i 10000)'
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
!macroend

; Ends both programs so that their files can be replaced or removed. The eye-care program is
; closed first: while it is open it would start the daemon again. $DaemonEnded becomes 1 when
; a daemon was running.
!macro DEFINE_END_PROGRAMS UN
Function ${UN}EndPrograms
  FindWindow $0 "OrvaneViridel"
  ${If} $0 <> 0
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    !insertmacro WAIT_FOR_MUTEX_RELEASE "OrvaneViridel-Single"
  ${EndIf}
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM OrvaneViridel.exe'
  Pop $0
  nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM ${DAEMON}'
  Pop $0
  ${If} $0 == 0
    StrCpy $DaemonEnded 1
  ${Else}
    StrCpy $DaemonEnded 0
  ${EndIf}
  !insertmacro WAIT_FOR_MUTEX_RELEASE "OrvaneVigil-Single"
FunctionEnd
!macroend
!insertmacro DEFINE_END_PROGRAMS ""
!insertmacro DEFINE_END_PROGRAMS "un."

Section "Install"
  Call EndPrograms

  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\OrvaneViridel.exe"
  File "${PROGRAMS}\${DAEMON}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\OrvaneViridel.exe" "" \
    "$INSTDIR\OrvaneViridel.exe" 0 SW_SHOWNORMAL "" "$(SHORTCUT_DESCRIPTION)"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\OrvaneViridel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  SetShellVarContext current
  CreateDirectory "${SETTINGS_FOLDER}"
  ; A daemon ended above comes back from the new files while the reminder is on, with the
  ; log-on entry that the eye-care program writes when it starts one.
  ${If} $DaemonEnded == 1
    ReadINIStr $0 "${SETTINGS_FILE}" "eye" "run"
    ${If} $0 S== "true"
      WriteRegStr HKCU "${RUN_KEY}" "OrvaneVigil" '"$INSTDIR\${DAEMON}" -orvaneviridel'
      Exec '"$INSTDIR\${DAEMON}" -OrvaneViridel'
    ${EndIf}
  ${EndIf}
SectionEnd

Function un.OptionsPageShow
  !insertmacro MUI_HEADER_TEXT "$(UN_OPTIONS_TITLE)" "$(UN_OPTIONS_SUBTITLE)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 60u "$(UN_OPTIONS_TEXT)"
  Pop $0
  ${NSD_CreateCheckbox} 0 70u 100% 12u "$(UN_REMOVE_SETTINGS)"
  Pop $RemoveSettingsBox
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
  nsDialogs::Show
FunctionEnd

Function un.OptionsPageLeave
  ${NSD_GetState} $RemoveSettingsBox $RemoveSettings
FunctionEnd

; A silent uninstall shows no page, so it keeps the settings file.
Section "Uninstall"
  SetShellVarContext current
  ${If} ${FileExists} "$INSTDIR\OrvaneViridel.exe"
    ExecWait '"$INSTDIR\OrvaneViridel.exe" uninstall'
  ${EndIf}
  Call un.EndPrograms
  DeleteRegValue HKCU "${RUN_KEY}" "OrvaneVigil"

  Delete "$INSTDIR\OrvaneViridel.exe"
  Delete "$INSTDIR\${DAEMON}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ; The suite's folder goes only when nothing else of the suite is in it.
  RMDir "$PROGRAMFILES\${PUBLISHER}"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  SetShellVarContext current
  ${If} $RemoveSettings == ${BST_CHECKED}
    Delete "${SETTINGS_FILE}"
    RMDir "${SETTINGS_FOLDER}"
  ${EndIf}
SectionEnd
