; The setup program. It installs both programs for the whole machine under Program Files,
; creates the suite's per-user settings folder (which the programs themselves never create)
; for this user now and for every other user at log-on, adds a Start-menu shortcut and an
; entry in the list of installed programs. Installing over a running installation ends the
; programs first and starts the daemon again afterwards when the reminder is on.
;
; An upgrade never mixes versions: before the first file is written every file it replaces
; must be writable (else Retry or Cancel), the old files are set aside until the new ones are
; all in place, and a cancelled or failed upgrade puts them back and starts the old daemon
; again. Installing into another folder moves the product there: the old folder goes, and one
; installation remains. A setup older than the installed version asks first.
;
; The uninstaller first lets the eye-care program give the window colour back, then ends the
; programs, removes the daemon's log-on entry, the files, the shortcut and the entry; the
; user's settings file stays unless the user ticks the box that removes it. A file still in
; use goes at the next restart, and the entry with it.
;
; scripts/build-installer.sh compiles it and defines VERSION, COPYRIGHT, PROGRAMS (the folder
; of the release programs), ICON and OUTFILE, and SIGN when the release is signed.
Unicode true
; Sharp text on scaled displays instead of a stretched bitmap.
ManifestDPIAware true
; A file that cannot be written fails the installation; it is never skipped.
AllowSkipFiles off
; Installed files carry the time of installation, so that the setup program holds no file
; times of the build machine and two builds of one commit are identical.
SetDateSave off
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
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
; Run once per user at log-on, before the desktop, by the system's per-user set-up: it
; creates the settings folder of every user who logs on after the installation.
!define ACTIVE_SETUP_KEY "Software\Microsoft\Active Setup\Installed Components\${PUBLISHER}.${PRODUCT}"
!searchreplace ACTIVE_SETUP_VERSION "${VERSION}" "." ","
; Finishes a removal that had to wait for a restart, at the next log-on of an administrator.
!define RUN_ONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define RUN_ONCE_VALUE "${PRODUCT}Uninstall"
; Administrators and the system full control, users read and execute: what Program Files
; gives, for a folder elsewhere (everything in it runs elevated). Protected from inheriting
; the looser rights of the folder above; files and folders inside inherit it.
!define FOLDER_SDDL "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)"
; The files the setup program writes into the program folder.
!define INSTALLED_FILES "OrvaneViridel.exe ${DAEMON} Uninstall.exe"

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
LangString FILE_IN_USE ${LANG_ENGLISH} "$R0 is in use and cannot be replaced.$\r$\n$\r$\nClose the program that uses it, then click Retry. Cancel leaves the installed version as it is."
LangString FILE_IN_USE ${LANG_SIMPCHINESE} "$R0 正在使用中，无法替换。$\r$\n$\r$\n请关闭正在使用它的程序，然后单击“重试”。单击“取消”将保留已安装的版本。"
LangString NEWER_INSTALLED ${LANG_ENGLISH} "${PRODUCT} $R0 is installed, which is newer than this setup program (${VERSION}).$\r$\n$\r$\nReplace it with the older version?"
LangString NEWER_INSTALLED ${LANG_SIMPCHINESE} "已安装的 ${PRODUCT} $R0 比本安装程序（${VERSION}）更新。$\r$\n$\r$\n要用旧版本替换它吗？"
LangString FOLDER_NOT_SECURED ${LANG_ENGLISH} "The permissions of $INSTDIR cannot be set. Choose a folder under Program Files."
LangString FOLDER_NOT_SECURED ${LANG_SIMPCHINESE} "无法设置 $INSTDIR 的权限。请选择 Program Files 下的文件夹。"
LangString UN_REMOVE_AT_RESTART ${LANG_ENGLISH} "Some files of ${PRODUCT} are in use. They will be removed when the computer restarts, and ${PRODUCT} stays in the list of installed programs until then."
LangString UN_REMOVE_AT_RESTART ${LANG_SIMPCHINESE} "${PRODUCT} 的部分文件正在使用中，将在计算机重新启动时删除；在此之前 ${PRODUCT} 仍保留在已安装程序列表中。"

Var DaemonEnded
Var RemoveSettings
Var RemoveSettingsBox
; The folder of the installation found at start, empty when there is none.
Var PreviousDir
; 1 for each file of the installation in the program folder once it is set aside, and for
; the new files once they are being written, until they are all in place.
Var AsideProgram
Var AsideDaemon
Var AsideUninstaller
Var FilesWritten

Function .onInit
  ReadRegStr $PreviousDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${IfNot} ${FileExists} "$PreviousDir\OrvaneViridel.exe"
    StrCpy $PreviousDir ""
  ${EndIf}
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R0 != ""
    ${VersionCompare} $R0 "${VERSION}" $0
    ${If} $0 == 1
      ; Silent: stop (exit code 2).
      MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(NEWER_INSTALLED)" /SD IDNO IDYES +2
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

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

; $R1 becomes 1 when the file $R0 is missing or can be opened for writing and deleting with
; every kind of sharing allowed, that is when nothing holds it against being replaced; 0
; otherwise. A process that was just ended may hold its files a little longer, so a file
; gets up to ten seconds to become free.
Function WaitUntilReplaceable
  StrCpy $R1 1
  System::Call 'kernel32::GetTickCount() i.r2'
  ${Do}
    ${IfNot} ${FileExists} "$R0"
      Return
    ${EndIf}
    ; GENERIC_WRITE | DELETE, FILE_SHARE_READ | WRITE | DELETE, OPEN_EXISTING
    System::Call 'kernel32::CreateFileW(w R0, i 0x40010000, i 7, p 0, i 3, i 0, p 0) p.r3'
    ${If} $3 P<> -1
      System::Call 'kernel32::CloseHandle(p r3)'
      Return
    ${EndIf}
    System::Call 'kernel32::GetTickCount() i.r3'
    IntOp $3 $3 - $2
    ${If} $3 U>= 10000
      StrCpy $R1 0
      Return
    ${EndIf}
    Sleep 250
  ${Loop}
FunctionEnd

; Before the first file is written: the file must be replaceable. If it is not, the user
; chooses Retry or Cancel (silent: Cancel), and Cancel fails the installation with nothing
; changed.
!macro ENSURE_REPLACEABLE NAME
  StrCpy $R0 "$INSTDIR\${NAME}"
  ${Do}
    Call WaitUntilReplaceable
    ${If} $R1 == 1
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FILE_IN_USE)" /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
!macroend

; The file of the installation in $INSTDIR goes aside (NAME.previous) until the new one is in
; place, so that a failure can put it back; FLAG becomes 1 once it has. A leftover of an
; earlier run is replaced.
!macro SET_ASIDE NAME FLAG
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    ClearErrors
    Delete "$INSTDIR\${NAME}.previous"
    Rename "$INSTDIR\${NAME}" "$INSTDIR\${NAME}.previous"
    ${If} ${Errors}
      Abort
    ${EndIf}
    StrCpy ${FLAG} 1
  ${EndIf}
!macroend

; After a failure: the file set aside comes back; a file written where there was none goes.
; A file neither set aside nor written is left as it is.
!macro PUT_BACK NAME FLAG
  ${If} ${FLAG} == 1
    Delete "$INSTDIR\${NAME}"
    Rename "$INSTDIR\${NAME}.previous" "$INSTDIR\${NAME}"
  ${ElseIf} $FilesWritten == 1
    Delete "$INSTDIR\${NAME}"
  ${EndIf}
!macroend

!macro REMOVE_FILE NAME
  Delete /REBOOTOK "$R0\${NAME}"
  Delete /REBOOTOK "$R0\${NAME}.previous"
!macroend

; Removes the folder $R0 once it is empty, with the suite's folder above it when that is
; empty too.
!macro REMOVE_FOLDER
  RMDir /REBOOTOK "$R0"
  ${GetParent} "$R0" $1
  ${If} $1 == "$PROGRAMFILES\${PUBLISHER}"
    RMDir "$1"
  ${EndIf}
!macroend

; Starts the daemon of folder $R0 again when one was ended and the reminder is on, with the
; log-on entry that the eye-care program writes when it starts one.
Function StartDaemonAgain
  ${If} $DaemonEnded == 1
    SetShellVarContext current
    ReadINIStr $0 "${SETTINGS_FILE}" "eye" "run"
    ${If} $0 S== "true"
    ${AndIf} ${FileExists} "$R0\${DAEMON}"
      WriteRegStr HKCU "${RUN_KEY}" "OrvaneVigil" '"$R0\${DAEMON}" -orvaneviridel'
      Exec '"$R0\${DAEMON}" -OrvaneViridel'
    ${EndIf}
  ${EndIf}
FunctionEnd

; A folder outside Program Files gets the rights Program Files has, before anything is
; written into it, so that what the folder holds inherits them.
Function SecureProgramFolder
  StrLen $0 "$PROGRAMFILES\"
  StrCpy $1 "$INSTDIR" $0
  ${If} $1 == "$PROGRAMFILES\"
    Return
  ${EndIf}
  StrLen $0 "$PROGRAMFILES64\"
  StrCpy $1 "$INSTDIR" $0
  ${If} $1 == "$PROGRAMFILES64\"
    Return
  ${EndIf}
  StrCpy $4 0
  System::Call 'advapi32::ConvertStringSecurityDescriptorToSecurityDescriptorW(w "${FOLDER_SDDL}", i 1, *p .r3, p 0) i.r0'
  ${If} $0 <> 0
    ; DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION
    System::Call 'advapi32::SetFileSecurityW(w "$INSTDIR", i 0x80000004, p r3) i.r4'
    System::Call 'kernel32::LocalFree(p r3)'
  ${EndIf}
  ${If} $4 == 0
    MessageBox MB_OK|MB_ICONSTOP "$(FOLDER_NOT_SECURED)" /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section "Install"
  Call EndPrograms

  !insertmacro ENSURE_REPLACEABLE "OrvaneViridel.exe"
  !insertmacro ENSURE_REPLACEABLE "${DAEMON}"
  !insertmacro ENSURE_REPLACEABLE "Uninstall.exe"

  CreateDirectory "$INSTDIR"
  Call SecureProgramFolder
  !insertmacro SET_ASIDE "OrvaneViridel.exe" $AsideProgram
  !insertmacro SET_ASIDE "${DAEMON}" $AsideDaemon
  !insertmacro SET_ASIDE "Uninstall.exe" $AsideUninstaller
  StrCpy $FilesWritten 1
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\OrvaneViridel.exe"
  File "${PROGRAMS}\${DAEMON}"
  ClearErrors
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ${If} ${Errors}
    Abort
  ${EndIf}
  ; The new files are all in place: from here on nothing fails the installation.
  StrCpy $AsideProgram 0
  StrCpy $AsideDaemon 0
  StrCpy $AsideUninstaller 0
  StrCpy $FilesWritten 0
  Delete /REBOOTOK "$INSTDIR\OrvaneViridel.exe.previous"
  Delete /REBOOTOK "$INSTDIR\${DAEMON}.previous"
  Delete /REBOOTOK "$INSTDIR\Uninstall.exe.previous"

  ; Installed into another folder: the product moves, and the old folder goes.
  ${If} $PreviousDir != ""
  ${AndIf} $PreviousDir != $INSTDIR
    StrCpy $R0 $PreviousDir
    !insertmacro REMOVE_FILE "OrvaneViridel.exe"
    !insertmacro REMOVE_FILE "${DAEMON}"
    !insertmacro REMOVE_FILE "Uninstall.exe"
    !insertmacro REMOVE_FOLDER
  ${EndIf}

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
  DeleteRegValue HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}"

  ; Every user's settings folder: this user's now, the others' at their next log-on. The
  ; command runs with the user's own rights; cmd expands %APPDATA% for that user.
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "" "${PRODUCT}"
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "StubPath" \
    '"$SYSDIR\cmd.exe" /d /c if not exist "%APPDATA%\${PUBLISHER}\" mkdir "%APPDATA%\${PUBLISHER}"'
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "Version" "${ACTIVE_SETUP_VERSION}"
  WriteRegDWORD HKLM "${ACTIVE_SETUP_KEY}" "IsInstalled" 1
  SetShellVarContext current
  CreateDirectory "${SETTINGS_FOLDER}"
  WriteRegStr HKCU "${ACTIVE_SETUP_KEY}" "Version" "${ACTIVE_SETUP_VERSION}"

  ; A log-on entry of the old folder follows the product.
  ReadRegStr $0 HKCU "${RUN_KEY}" "OrvaneVigil"
  ${If} $0 != ""
    WriteRegStr HKCU "${RUN_KEY}" "OrvaneVigil" '"$INSTDIR\${DAEMON}" -orvaneviridel'
  ${EndIf}
  ; A daemon ended above comes back from the new files while the reminder is on.
  StrCpy $R0 $INSTDIR
  Call StartDaemonAgain
SectionEnd

; A cancelled or failed installation: the files of the installation that was there come
; back, and so does its daemon.
Function .onInstFailed
  !insertmacro PUT_BACK "OrvaneViridel.exe" $AsideProgram
  !insertmacro PUT_BACK "${DAEMON}" $AsideDaemon
  !insertmacro PUT_BACK "Uninstall.exe" $AsideUninstaller
  ; A folder made for the new installation goes again.
  RMDir "$INSTDIR"
  ${If} $PreviousDir != ""
    StrCpy $R0 $PreviousDir
    Call StartDaemonAgain
  ${EndIf}
FunctionEnd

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
  DeleteRegKey HKCU "${ACTIVE_SETUP_KEY}"
  DeleteRegKey HKLM "${ACTIVE_SETUP_KEY}"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  ; A program file in use goes at the next restart. Then the uninstaller and the entry stay
  ; until that restart, and the next log-on of an administrator finishes the removal (this
  ; uninstaller again, silently), entry included. The uninstaller itself runs from a copy
  ; elsewhere, so its own file is never in use.
  StrCpy $R0 $INSTDIR
  !insertmacro REMOVE_FILE "OrvaneViridel.exe"
  !insertmacro REMOVE_FILE "${DAEMON}"
  ${If} ${RebootFlag}
    WriteRegStr HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}" '"$INSTDIR\Uninstall.exe" /S'
    MessageBox MB_OK|MB_ICONINFORMATION "$(UN_REMOVE_AT_RESTART)" /SD IDOK
  ${Else}
    !insertmacro REMOVE_FILE "Uninstall.exe"
    !insertmacro REMOVE_FOLDER
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegValue HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}"
  ${EndIf}

  SetShellVarContext current
  ${If} $RemoveSettings == ${BST_CHECKED}
    Delete "${SETTINGS_FILE}"
    RMDir "${SETTINGS_FOLDER}"
  ${EndIf}
SectionEnd
