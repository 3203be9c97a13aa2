; The setup program. It installs both programs for the whole machine under Program Files,
; creates the suite's per-user settings folder (which the programs themselves never create)
; for this user now and for every other user at log-on (the daemon's log-on command, which
; shows nothing), adds a Start-menu shortcut and an entry in the list of installed programs.
; Installing over a running installation ends the programs first and starts the daemon again
; afterwards when the reminder is on, as a child of the user's shell.
;
; An upgrade never mixes versions: before the first file is written every file it replaces
; must be writable (else Retry or Cancel), the old files are set aside until the new ones are
; all in place, and a cancelled or failed upgrade puts them back and starts the old daemon
; again. Installing into another folder moves the product there: the old folder goes, and one
; installation remains. A setup older than the installed version asks first.
;
; The program folder is compared by identity (volume and file index), never by its spelling:
; a short name, a link, ".." or a trailing dot name the installed folder as well as its
; registered path does. A folder outside Program Files must be one the setup creates, and
; the topmost folder it creates is born with the rights Program Files has; an existing folder
; that is not the registered installation (outside Program Files even one that holds only
; copies of our files, in Program Files one with other files), and a network path, are
; refused.
;
; The uninstaller first lets the eye-care program give the window colour back, then ends the
; programs of its folder, removes the daemon's log-on entry, the files, the folders the setup
; created, the shortcut and the entry; the user's settings file stays unless the user ticks
; the box that removes it. A file still in use goes at the next restart, and the entry with
; it; an installation into that folder before the restart cancels those deletions. A run that
; leaves something for the restart exits 3010. An uninstaller left in a folder that is not the
; registered installation removes only that folder. Every other user is looked after too:
; after a move the reminder's log-on entry names the new folder from the user's next log-on
; on; at an uninstall the eye-care program removes every other user's log-on entry and makes
; a window colour still the eye-protection green white, in each user's own hive, and the
; per-user set-up entry goes, so that nothing of the product is left to run.
;
; scripts/build-installer.sh compiles it and defines VERSION, COPYRIGHT, PROGRAMS (the folder
; of the release programs), PLUGINS (the folder of the setup plug-in), ICON and OUTFILE, and
; SIGN when the release is signed.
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
!include "x64.nsh"
; The setup plug-in, built with the programs (PLUGINS is its folder): what the setup program
; judges (folder identity, which folder may receive the programs, which restart operations
; are its own) is decided there, in C++.
!addplugindir /x86-unicode "${PLUGINS}"

!define PRODUCT "OrvaneViridel"
!define PUBLISHER "Brumelo"
!define DAEMON "OrvaneVigil.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; Per user: valid while the shell folders are those of the current user.
!define SETTINGS_FOLDER "$APPDATA\Brumelo"
!define SETTINGS_FILE "${SETTINGS_FOLDER}\OrvaneViridel.ini"
; Run once per user at log-on, before the desktop, by the system's per-user set-up: the
; daemon's log-on command creates the settings folder of every user who logs on after the
; installation, and points a log-on entry of the reminder at the installed daemon. The daemon,
; not the eye-care program: that one asks for administrator rights, which a user's log-on
; cannot give without asking.
!define ACTIVE_SETUP_KEY "Software\Microsoft\Active Setup\Installed Components\${PUBLISHER}.${PRODUCT}"
; Each install and move gives it a new version, the time of the run (UTC: year, month and
; day, hour and minute, second and millisecond), always above the product versions that
; earlier setups wrote, so that every user's next log-on runs the command once more.
; The per-user set-up entry and each user's mark of it live in the system's own registry view,
; both halves in one: a 32-bit program would write the machine's half into the 32-bit view
; and the user's half into the shared one, and the system would not pair them.
!macro ACTIVE_SETUP_VIEW
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend
!macro DEFAULT_VIEW
  SetRegView 32
!macroend

; Finishes a removal that had to wait for a restart, at the next log-on of an administrator.
!define RUN_ONCE_KEY "Software\Microsoft\Windows\CurrentVersion\RunOnce"
!define RUN_ONCE_VALUE "${PRODUCT}Uninstall"
; The uninstaller's name is the product's own: a folder may hold other products' uninstallers.
!define UNINSTALLER "Uninstall ${PRODUCT}.exe"
; What earlier versions called it; removed once the entry names the new one.
!define OLD_UNINSTALLER "Uninstall.exe"
; The folder the setup created above the program folder (the topmost one it made), which the
; uninstaller removes when it is empty.
!define CREATED_FOLDER_VALUE "CreatedFolder"
; The identity of the folder a move left for the restart to remove (the setup made it and set
; its rights): moving back into it is moving back home, not into copies someone placed.
!define LEFT_FOLDER_VALUE "LeftFolder"
!define PENDING_KEY "SYSTEM\CurrentControlSet\Control\Session Manager"
!define ERROR_SUCCESS_REBOOT_REQUIRED 3010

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
; The plug-in first in the solid archive, so that it is reached at once.
ReserveFile /plugin orvane_setup.dll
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

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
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
LangString PUT_BACK_IN_USE ${LANG_ENGLISH} "The installation failed, and $R0 is in use, so the installed version cannot be put back as it was.$\r$\n$\r$\nClose the program that uses it, then click Retry. Cancel puts it back when the computer restarts."
LangString PUT_BACK_IN_USE ${LANG_SIMPCHINESE} "安装失败，且 $R0 正在使用中，无法恢复已安装的版本。$\r$\n$\r$\n请关闭正在使用它的程序，然后单击“重试”。单击“取消”将在计算机重新启动时恢复。"
LangString PUT_BACK_AT_RESTART ${LANG_ENGLISH} "The installation failed. The installed version of ${PRODUCT} is put back as it was when the computer restarts: restart the computer before you use ${PRODUCT}."
LangString PUT_BACK_AT_RESTART ${LANG_SIMPCHINESE} "安装失败。已安装的 ${PRODUCT} 版本将在计算机重新启动时恢复原状：请先重新启动计算机，再使用 ${PRODUCT}。"
LangString PUT_BACK_FAILED ${LANG_ENGLISH} "The installation failed, and the installed version of ${PRODUCT} in $INSTDIR could not be put back as it was. Restart the computer, then run this setup program again."
LangString PUT_BACK_FAILED ${LANG_SIMPCHINESE} "安装失败，且无法将 $INSTDIR 中已安装的 ${PRODUCT} 版本恢复原状。请重新启动计算机，然后再次运行本安装程序。"
LangString NEWER_INSTALLED ${LANG_ENGLISH} "${PRODUCT} $R0 is installed, which is newer than this setup program (${VERSION}).$\r$\n$\r$\nReplace it with the older version?"
LangString NEWER_INSTALLED ${LANG_SIMPCHINESE} "已安装的 ${PRODUCT} $R0 比本安装程序（${VERSION}）更新。$\r$\n$\r$\n要用旧版本替换它吗？"
LangString FOLDER_NOT_SECURED ${LANG_ENGLISH} "The permissions of $R0 cannot be set. Choose a folder under Program Files."
LangString FOLDER_NOT_SECURED ${LANG_SIMPCHINESE} "无法设置 $R0 的权限。请选择 Program Files 下的文件夹。"
LangString FOLDER_NOT_OURS ${LANG_ENGLISH} "$INSTDIR already exists and does not hold ${PRODUCT}.$\r$\n$\r$\nChoose a folder that does not exist yet (the setup program creates it and protects it), or a folder under Program Files."
LangString FOLDER_NOT_OURS ${LANG_SIMPCHINESE} "$INSTDIR 已存在，且其中没有 ${PRODUCT}。$\r$\n$\r$\n请选择一个尚不存在的文件夹（安装程序将创建并保护它），或 Program Files 下的文件夹。"
LangString FOLDER_COPY_OUTSIDE ${LANG_ENGLISH} "$INSTDIR holds copies of ${PRODUCT} that this setup program did not install. It lies outside Program Files, where other users may be able to change them.$\r$\n$\r$\nChoose a folder that does not exist yet (the setup program creates it and protects it), or a folder under Program Files."
LangString FOLDER_COPY_OUTSIDE ${LANG_SIMPCHINESE} "$INSTDIR 中有并非由本安装程序安装的 ${PRODUCT} 副本。它位于 Program Files 之外，其他用户可能可以修改其中的文件。$\r$\n$\r$\n请选择一个尚不存在的文件夹（安装程序将创建并保护它），或 Program Files 下的文件夹。"
LangString FOLDER_LEFT_FOR_RESTART ${LANG_ENGLISH} "$INSTDIR holds files of ${PRODUCT} that an earlier uninstall or move left to be removed when the computer restarts.$\r$\n$\r$\nRestart the computer, then run this setup program again."
LangString FOLDER_LEFT_FOR_RESTART ${LANG_SIMPCHINESE} "$INSTDIR 中有之前卸载或移动时留下的 ${PRODUCT} 文件，将在计算机重新启动时删除。$\r$\n$\r$\n请重新启动计算机，然后再次运行本安装程序。"
LangString FOLDER_UNUSABLE ${LANG_ENGLISH} "$INSTDIR cannot be used: its drive is not there, or is not seen with administrator rights (a mapped network drive), or a file stands on its path. Choose a local folder."
LangString FOLDER_UNUSABLE ${LANG_SIMPCHINESE} "无法使用 $INSTDIR：其驱动器不存在，或以管理员权限无法看到（映射的网络驱动器），或其路径上有同名文件。请选择本地文件夹。"
LangString FOLDER_ABOVE_UNSAFE ${LANG_ENGLISH} "A folder above $INSTDIR can be renamed or changed by users other than the administrators, who could then replace the programs that run with administrator rights.$\r$\n$\r$\nChoose a folder under Program Files, or a new folder directly on a local drive."
LangString FOLDER_ABOVE_UNSAFE ${LANG_SIMPCHINESE} "$INSTDIR 上层的某个文件夹可被管理员以外的用户重命名或更改，他们随后可能替换以管理员权限运行的程序。$\r$\n$\r$\n请选择 Program Files 下的文件夹，或直接位于本地驱动器上的新文件夹。"
LangString FOLDER_ON_NETWORK ${LANG_ENGLISH} "$INSTDIR is on a network drive. ${PRODUCT} runs with administrator rights and must be installed on this computer: choose a local folder."
LangString FOLDER_ON_NETWORK ${LANG_SIMPCHINESE} "$INSTDIR 位于网络驱动器上。${PRODUCT} 以管理员权限运行，必须安装在本机上：请选择本地文件夹。"
LangString UN_ORPHAN_REMOVE_AT_RESTART ${LANG_ENGLISH} "Some files in $INSTDIR are in use. They, and the folder, will be removed when the computer restarts."
LangString UN_ORPHAN_REMOVE_AT_RESTART ${LANG_SIMPCHINESE} "$INSTDIR 中的部分文件正在使用中。它们及该文件夹将在计算机重新启动时删除。"
LangString UN_REMOVE_AT_RESTART ${LANG_ENGLISH} "Some files of ${PRODUCT} are in use. They will be removed when the computer restarts, and ${PRODUCT} stays in the list of installed programs until then."
LangString UN_REMOVE_AT_RESTART ${LANG_SIMPCHINESE} "${PRODUCT} 的部分文件正在使用中，将在计算机重新启动时删除；在此之前 ${PRODUCT} 仍保留在已安装程序列表中。"

Var DaemonEnded
Var RemoveSettings
Var RemoveSettingsBox
; The folder of the installation found at start, empty when there is none, and whether its
; uninstaller still has the old name.
Var PreviousDir
Var PreviousOldUninstaller
; The topmost folder that the setup creates for $INSTDIR, empty when $INSTDIR exists; 1 when
; $INSTDIR lies in Program Files (by identity), whose rights it keeps.
Var CreatedTop
Var InProgramFiles
; 1 for each file of the installation in the program folder once it is set aside, and for
; the new files once they are being written, until they are all in place.
Var AsideProgram
Var AsideDaemon
Var AsideUninstaller
Var FilesWritten
; After a failure: 1 once a file of the installation that was there comes back only at the
; next restart; 1 once one could not be put back at all.
Var PutBackAtRestart
Var PutBackFailed
; The uninstaller: 1 when its folder is not the registered installation's.
Var Orphan

; Keeps $0 to $9 of the caller across a helper that uses them.
!macro SAVE_REGISTERS
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
!macroend
!macro RESTORE_REGISTERS
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
!macroend

; $R7 becomes 1 when the paths $R8 and $R9 name one existing file or folder, 0 otherwise:
; the same volume and file id, whatever the spelling (a short name, a link, "..", a trailing
; dot). The setup plug-in (orvane_setup.dll) decides, here and below.
!macro DEFINE_SAME_FILE UN
Function ${UN}SameFile
  orvane_setup::SameFolder "$R8" "$R9"
  Pop $R7
FunctionEnd
!macroend
!insertmacro DEFINE_SAME_FILE ""
!insertmacro DEFINE_SAME_FILE "un."

; Counts what the folder $R8 holds: $R7 becomes the number of the product's files (the
; programs, the uninstaller, their copies set aside by an upgrade, and the uninstaller's old
; name), $R6 the number of other files and folders.
!macro DEFINE_COUNT_FILES UN
Function ${UN}CountFiles
  Push $0
  Push $1
  StrCpy $R7 0
  StrCpy $R6 0
  FindFirst $0 $1 "$R8\*.*"
  ${DoWhile} $1 != ""
    ${If} $1 == "."
    ${OrIf} $1 == ".."
      ; not counted
    ${ElseIf} $1 == "OrvaneViridel.exe"
    ${OrIf} $1 == "OrvaneViridel.exe.previous"
    ${OrIf} $1 == "${DAEMON}"
    ${OrIf} $1 == "${DAEMON}.previous"
    ${OrIf} $1 == "${UNINSTALLER}"
    ${OrIf} $1 == "${UNINSTALLER}.previous"
    ${OrIf} $1 == "${OLD_UNINSTALLER}"
      IntOp $R7 $R7 + 1
    ${Else}
      IntOp $R6 $R6 + 1
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro DEFINE_COUNT_FILES ""
!insertmacro DEFINE_COUNT_FILES "un."

; Writes the per-user set-up entry with the command $R0, under a new version, and marks the
; installing user, whom the setup program looks after itself, as done.
Function WriteActiveSetup
  ; SYSTEMTIME: eight 16-bit fields, the day of the week third.
  System::Call '*(&i16) p.r0'
  System::Call 'kernel32::GetSystemTime(p r0)'
  System::Call '*$0(&i2.r1, &i2.r2, &i2, &i2.r3, &i2.r4, &i2.r5, &i2.r6, &i2.r7)'
  System::Free $0
  IntOp $2 $2 * 100
  IntOp $2 $2 + $3
  IntOp $4 $4 * 100
  IntOp $4 $4 + $5
  IntOp $6 $6 * 1000
  IntOp $6 $6 + $7
  !insertmacro ACTIVE_SETUP_VIEW
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "" "${PRODUCT}"
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "StubPath" "$R0"
  WriteRegStr HKLM "${ACTIVE_SETUP_KEY}" "Version" "$1,$2,$4,$6"
  WriteRegDWORD HKLM "${ACTIVE_SETUP_KEY}" "IsInstalled" 1
  WriteRegStr HKCU "${ACTIVE_SETUP_KEY}" "Version" "$1,$2,$4,$6"
  !insertmacro DEFAULT_VIEW
FunctionEnd

Function .onInit
  ; A folder given with /D= is judged as it was given: one that cannot be used is refused,
  ; never swapped for the default folder.
  orvane_setup::GivenFolder
  Pop $1
  ${If} $1 != ""
    StrCpy $INSTDIR $1
  ${EndIf}
  ReadRegStr $PreviousDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ; Installed while the folder holds a file of the product: one whose upgrade was cut off
  ; after the program was set aside, or whose uninstall waits for the restart, is too.
  StrCpy $R8 $PreviousDir
  Call CountFiles
  ${If} $PreviousDir == ""
  ${OrIf} $R7 = 0
    StrCpy $PreviousDir ""
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
  StrCpy $PreviousOldUninstaller 0
  ${If} $PreviousDir != ""
  ${AndIf} $0 == '"$PreviousDir\${OLD_UNINSTALLER}"'
    StrCpy $PreviousOldUninstaller 1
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

; $R7 becomes 1 when the existing folder $R8 lies in Program Files (compared by identity, each
; step up stopping at the volume's root).
Function InProgramFiles
  orvane_setup::InFolder "$R8" "$PROGRAMFILES"
  Pop $R7
  ${If} $R7 != 1
    orvane_setup::InFolder "$R8" "$PROGRAMFILES64"
    Pop $R7
  ${EndIf}
FunctionEnd

; Decides whether $INSTDIR may hold the product and writes it in its full long form ("..",
; trailing dots and short names resolved; the registered spelling when it is the installed
; folder). Sets $CreatedTop and $InProgramFiles. $R0 becomes the message when the folder is
; refused, empty when it is not.
Function CheckProgramFolder
  !insertmacro SAVE_REGISTERS
  StrCpy $R0 ""
  ; The path in full long form, the topmost folder still to make and the existing part.
  orvane_setup::ExamineFolder "$INSTDIR"
  Pop $0
  Pop $CreatedTop
  Pop $2
  ${If} $0 == ""
    StrCpy $R0 "$(FOLDER_UNUSABLE)"
    Goto done
  ${EndIf}
  StrCpy $INSTDIR $0
  ; A network folder is refused, however it is reached: the programs run elevated, from files
  ; another machine serves.
  orvane_setup::IsRemote "$2"
  Pop $1
  ${If} $1 == 1
    StrCpy $R0 "$(FOLDER_ON_NETWORK)"
    Goto done
  ${EndIf}
  StrCpy $R8 $2
  Call InProgramFiles
  StrCpy $InProgramFiles $R7
  ; Outside Program Files, whoever may replace a folder above could put programs of their own
  ; where the shortcut, every user's log-on and the uninstaller run them.
  ${If} $InProgramFiles != 1
    orvane_setup::FoldersAboveSafe "$INSTDIR"
    Pop $1
    ${If} $1 != 1
      StrCpy $R0 "$(FOLDER_ABOVE_UNSAFE)"
      Goto done
    ${EndIf}
  ${EndIf}

  ${If} $CreatedTop == ""
    ; The installed folder, however it was spelt, keeps the registered spelling.
    StrCpy $R8 $PreviousDir
    StrCpy $R9 $INSTDIR
    Call SameFile
    ${If} $R7 == 1
      StrCpy $INSTDIR $PreviousDir
      Goto done
    ${EndIf}
    ; Another existing folder in Program Files is taken as it is, its rights those of Program
    ; Files, when it holds nothing but the product's files (what an earlier installation
    ; left) or nothing at all. Outside Program Files an existing folder has the rights of
    ; whoever made it, and the programs run elevated from it: a user could replace them, so
    ; even one that holds only copies of ours is refused. Any other: the setup would write
    ; among someone else's files, and their uninstaller or ours would remove what is not
    ; theirs.
    StrCpy $R8 $INSTDIR
    Call CountFiles
    ${If} $R6 = 0
    ${AndIf} $InProgramFiles == 1
      Goto done
    ${EndIf}
    ${If} $R6 = 0
    ${AndIf} $R7 > 0
      ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "${LEFT_FOLDER_VALUE}"
      orvane_setup::FolderId "$INSTDIR"
      Pop $3
      ${If} $1 != ""
      ${AndIf} $1 == $3
        Goto done
      ${EndIf}
      orvane_setup::HasPendingOperations "$INSTDIR"
      Pop $1
      ${If} $1 == 1
        StrCpy $R0 "$(FOLDER_LEFT_FOR_RESTART)"
      ${Else}
        StrCpy $R0 "$(FOLDER_COPY_OUTSIDE)"
      ${EndIf}
    ${Else}
      StrCpy $R0 "$(FOLDER_NOT_OURS)"
    ${EndIf}
  ${EndIf}
  done:
  !insertmacro RESTORE_REGISTERS
FunctionEnd

Function DirectoryPageLeave
  Call CheckProgramFolder
  ${If} $R0 != ""
    MessageBox MB_OK|MB_ICONSTOP "$R0"
    Abort
  ${EndIf}
FunctionEnd

; Creates $INSTDIR. Outside Program Files the plug-in makes the topmost folder with the owner
; and the protected rights Program Files gives, set again through a handle to the folder
; itself, so that a link planted in its place is refused; the folders below inherit them. A
; folder that appeared meanwhile is refused.
Function CreateProgramFolder
  ${If} $CreatedTop == ""
    Return
  ${EndIf}
  ${If} $InProgramFiles != 1
    orvane_setup::CreateProgramFolder "$CreatedTop"
    Pop $4
    ${If} $4 == 0
      StrCpy $CreatedTop ""
      StrCpy $R0 $INSTDIR
      MessageBox MB_OK|MB_ICONSTOP "$(FOLDER_NOT_SECURED)" /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}
  CreateDirectory "$INSTDIR"
FunctionEnd

; Removes the folder $R0 and the empty folders above it up to $R1, the topmost one the setup
; created (none above when $R1 is empty or not above $R0).
!macro DEFINE_REMOVE_FOLDERS UN
Function ${UN}RemoveFolders
  !insertmacro SAVE_REGISTERS
  ; A folder that cannot go now is left for the restart only when nothing but the product's
  ; own files, themselves left for it, keep it: a user's file keeps it for good, and then
  ; nothing waits for the restart.
  ClearErrors
  RMDir "$R0"
  ${If} ${Errors}
    orvane_setup::HoldsOnlyProductFiles "$R0"
    Pop $0
    ${If} $0 == 1
      RMDir /REBOOTOK "$R0"
    ${EndIf}
  ${EndIf}
  StrLen $0 "$R1\"
  StrCpy $1 "$R0" $0
  ${If} $R1 != ""
  ${AndIf} $1 == "$R1\"
    StrCpy $2 $R0
    ${Do}
      ${GetParent} $2 $2
      RMDir "$2"
    ${LoopUntil} $2 == $R1
  ${EndIf}
  !insertmacro RESTORE_REGISTERS
FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_FOLDERS ""
!insertmacro DEFINE_REMOVE_FOLDERS "un."

; Ends every process whose program file is $R9 in the folder $R8, in whichever session it
; runs: a copy of the same name run from elsewhere is left alone. The eye-care program is
; asked to close first, then ended if it has not; in another user's session, where no window
; of the setup program's reaches, both are ended at once. $R6 becomes 1 when one was running
; in the setup program's session, the only one where this script starts a daemon again.
!macro DEFINE_END_PROGRAM UN
Function ${UN}EndProgram
  Push $0
  ${If} $R9 == "OrvaneViridel.exe"
    orvane_setup::EndPrograms "$R8" "$R9" "OrvaneViridel"
  ${Else}
    orvane_setup::EndPrograms "$R8" "$R9" ""
  ${EndIf}
  Pop $0
  StrCpy $R6 0
  ${If} $0 > 0
    StrCpy $R6 1
  ${EndIf}
  Pop $0
FunctionEnd

; Ends both programs of the folder $R0 so that their files can be replaced or removed. The
; eye-care program goes first: while it is open it would start the daemon again.
; $DaemonEnded becomes 1 when a daemon was running.
Function ${UN}EndPrograms
  StrCpy $R8 $R0
  StrCpy $R9 "OrvaneViridel.exe"
  Call ${UN}EndProgram
  StrCpy $R8 $R0
  StrCpy $R9 "${DAEMON}"
  Call ${UN}EndProgram
  ${If} $R6 == 1
    StrCpy $DaemonEnded 1
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_END_PROGRAM ""
!insertmacro DEFINE_END_PROGRAM "un."

; Lets this process end other users' programs, as an administrator may.
!macro DEFINE_ENABLE_DEBUG_PRIVILEGE UN
Function ${UN}EnableDebugPrivilege
  ; TOKEN_ADJUST_PRIVILEGES; TOKEN_PRIVILEGES of one privilege, SE_PRIVILEGE_ENABLED.
  System::Call 'advapi32::OpenProcessToken(p -1, i 0x20, *p .r0) i.r1'
  ${If} $1 <> 0
    System::Call '*(i 1, i 0, i 0, i 2) p.r2'
    IntOp $3 $2 + 4
    System::Call 'advapi32::LookupPrivilegeValueW(p 0, w "SeDebugPrivilege", p r3) i.r1'
    ${If} $1 <> 0
      System::Call 'advapi32::AdjustTokenPrivileges(p r0, i 0, p r2, i 0, p 0, p 0)'
    ${EndIf}
    System::Free $2
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_ENABLE_DEBUG_PRIVILEGE ""
!insertmacro DEFINE_ENABLE_DEBUG_PRIVILEGE "un."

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

; Before the first file is written: the file must be replaceable, and so must a copy that an
; earlier run left set aside, which the upgrade deletes. If one is not, the user chooses
; Retry or Cancel (silent: Cancel), and Cancel fails the installation with nothing changed.
!macro ENSURE_REPLACEABLE NAME
  !insertmacro ENSURE_FILE_REPLACEABLE "$INSTDIR\${NAME}"
  !insertmacro ENSURE_FILE_REPLACEABLE "$INSTDIR\${NAME}.previous"
!macroend
!macro ENSURE_FILE_REPLACEABLE PATH
  StrCpy $R0 "${PATH}"
  ${Do}
    Call WaitUntilReplaceable
    ${If} $R1 == 1
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FILE_IN_USE)" /SD IDCANCEL IDRETRY +2
    Abort
  ${Loop}
!macroend

; An upgrade cut off after it had set a file aside left NAME.previous without NAME: the file
; comes back before anything else, so that the folder is a whole installation again. When
; both are there the installed file stays. A rename that fails (a program holds the file) is
; offered again as Retry or Cancel (silent: Cancel): the upgrade never goes on over a half
; installation.
!macro RESTORE_SET_ASIDE NAME
  ${Do}
    orvane_setup::RestoreSetAside "$R0" "${NAME}"
    Pop $0
    ${If} $0 != 3
      ${Break}
    ${EndIf}
    Push $R0
    StrCpy $R0 "$R0\${NAME}.previous"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FILE_IN_USE)" /SD IDCANCEL IDRETRY +2
    Abort
    Pop $R0
  ${Loop}
!macroend

; The file of the installation in $INSTDIR goes aside (NAME.previous) until the new one is in
; place, so that a failure can put it back; FLAG becomes 1 once it has. A leftover of an
; earlier run is replaced.
!macro SET_ASIDE NAME FLAG
  orvane_setup::SetAside "$INSTDIR" "${NAME}"
  Pop $0
  ${If} $0 == 1
    StrCpy ${FLAG} 1
  ${ElseIf} $0 != 0
    Abort
  ${EndIf}
!macroend

; After a failure: the file set aside comes back; a file written where there was none goes.
; A file neither set aside nor written is left as it is. Every step is checked: one that
; cannot finish (a program holds the new file) is offered again as Retry or Cancel (silent: a
; few tries for a few seconds), and Cancel leaves the put-back for the next restart, so that
; the folder never keeps two versions once the computer has restarted.
!macro PUT_BACK NAME FLAG
  ${If} ${FLAG} == 1
  ${OrIf} $FilesWritten == 1
    StrCpy $R0 "$INSTDIR\${NAME}"
    StrCpy $R2 0
    ${Do}
      orvane_setup::PutBack "$INSTDIR" "${NAME}" ${FLAG}
      Pop $0
      ${If} $0 == 1
        ${Break}
      ${EndIf}
      ${If} ${Silent}
        IntOp $R2 $R2 + 1
        ${If} $R2 < 12
          Sleep 250
          ${Continue}
        ${EndIf}
      ${ElseIf} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PUT_BACK_IN_USE)" IDRETRY`
        ${Continue}
      ${EndIf}
      orvane_setup::SchedulePutBack "$INSTDIR" "${NAME}" ${FLAG}
      Pop $0
      ${If} $0 == 1
        StrCpy $PutBackAtRestart 1
      ${Else}
        StrCpy $PutBackFailed 1
      ${EndIf}
      ${Break}
    ${Loop}
  ${EndIf}
!macroend

; The new file reaches the disk before the copy it replaces is deleted.
!macro FLUSH_FILE NAME
  ; GENERIC_WRITE, every sharing allowed, OPEN_EXISTING
  System::Call 'kernel32::CreateFileW(w "$INSTDIR\${NAME}", i 0x40000000, i 7, p 0, i 3, i 0, p 0) p.r0'
  ${If} $0 P<> -1
    System::Call 'kernel32::FlushFileBuffers(p r0)'
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
!macroend

!macro REMOVE_FILE NAME
  Delete /REBOOTOK "$R0\${NAME}"
  Delete /REBOOTOK "$R0\${NAME}.previous"
!macroend

; The size of the product's file NAME in KiB, added to $R2.
!macro ADD_SIZE NAME
  ${GetSize} "$INSTDIR" "/M=${NAME} /S=0B /G=0" $0 $1 $2
  IntOp $R3 $R3 + $0
!macroend

; Cancels the deletions and renames at the next restart that an earlier uninstall or move
; scheduled for the folder $INSTDIR or the product's files in it: they would take the files
; just installed. Another product's operations stay, even for a file in this folder.
Function CancelPendingDeletions
  orvane_setup::CancelPendingOperations "$INSTDIR"
  Pop $0
FunctionEnd

; Starts the daemon of folder $R0 again when one was ended and the reminder is on, with the
; log-on entry that the eye-care program writes when it starts one.
Function StartDaemonAgain
  ${If} $DaemonEnded == 1
    SetShellVarContext current
    ReadINIStr $0 "${SETTINGS_FILE}" "eye" "run"
    ${If} $0 S== "true"
    ${AndIf} ${FileExists} "$R0\${DAEMON}"
      WriteRegStr HKCU "${RUN_KEY}" "OrvaneVigil" '"$R0\${DAEMON}" -orvaneviridel'
      Call StartDaemonDetached
    ${EndIf}
  ${EndIf}
FunctionEnd

; Starts the daemon of folder $R0 as the user's shell starts a program: a child of the
; shell's process (the one that shows the shell's window), so that it runs with the user's
; own rights rather than the setup program's elevated ones, in the shell's job, and outside
; the setup program's process tree, which whoever runs the setup program may wait for. With
; no shell, or when a step of that fails: outside the setup program's job where the job allows
; it (else in it), with no handle or console of the setup program, but still its child.
Function StartDaemonDetached
  !insertmacro SAVE_REGISTERS
  ; STARTUPINFOEXW: STARTUPINFOW (68 bytes, only its size set) and the attribute list;
  ; PROCESS_INFORMATION (16 bytes).
  System::Alloc 72
  Pop $1
  System::Alloc 16
  Pop $2
  StrCpy $3 '"$R0\${DAEMON}" -OrvaneViridel'
  StrCpy $0 0
  System::Call 'user32::GetShellWindow() p.r5'
  ${If} $5 P<> 0
    StrCpy $6 0
    System::Call 'user32::GetWindowThreadProcessId(p r5, *i .r6)'
    ; PROCESS_CREATE_PROCESS
    System::Call 'kernel32::OpenProcess(i 0x80, i 0, i r6) p.r7'
    ${If} $7 P<> 0
      ; A list of one attribute: its size first, then the list itself.
      StrCpy $8 0
      System::Call 'kernel32::InitializeProcThreadAttributeList(p 0, i 1, i 0, *i .r8)'
      System::Alloc $8
      Pop $9
      System::Call 'kernel32::InitializeProcThreadAttributeList(p r9, i 1, i 0, *i r8) i.r4'
      ${If} $4 <> 0
        ; PROC_THREAD_ATTRIBUTE_PARENT_PROCESS; the value is the address of the handle, which
        ; must stay until the process is created.
        System::Call '*(p r7) p.r6'
        System::Call 'kernel32::UpdateProcThreadAttribute(p r9, i 0, i 0x00020000, p r6, i 4, p 0, p 0) i.r4'
        ${If} $4 <> 0
          System::Call '*$1(i 72)'
          IntOp $4 $1 + 68
          System::Call '*$4(p r9)'
          ; EXTENDED_STARTUPINFO_PRESENT | CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS
          System::Call 'kernel32::CreateProcessW(p 0, w r3, p 0, p 0, i 0, i 0x00080208, p 0, w "$R0", p r1, p r2) i.r0'
        ${EndIf}
        System::Call 'kernel32::DeleteProcThreadAttributeList(p r9)'
        System::Free $6
      ${EndIf}
      System::Free $9
      System::Call 'kernel32::CloseHandle(p r7)'
    ${EndIf}
  ${EndIf}
  ${If} $0 = 0
    System::Call '*$1(i 68)'
    ; DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_BREAKAWAY_FROM_JOB, then without
    ; the last where the job forbids it.
    System::Call 'kernel32::CreateProcessW(p 0, w r3, p 0, p 0, i 0, i 0x01000208, p 0, w "$R0", p r1, p r2) i.r0'
  ${EndIf}
  ${If} $0 = 0
    System::Call 'kernel32::CreateProcessW(p 0, w r3, p 0, p 0, i 0, i 0x00000208, p 0, w "$R0", p r1, p r2) i.r0'
  ${EndIf}
  ${If} $0 <> 0
    System::Call '*$2(p.r3, p.r4)'
    System::Call 'kernel32::CloseHandle(p r3)'
    System::Call 'kernel32::CloseHandle(p r4)'
  ${EndIf}
  System::Free $1
  System::Free $2
  !insertmacro RESTORE_REGISTERS
FunctionEnd

Section "Install"
  Call CheckProgramFolder
  ${If} $R0 != ""
    MessageBox MB_OK|MB_ICONSTOP "$R0" /SD IDOK
    Abort
  ${EndIf}
  Call EnableDebugPrivilege
  StrCpy $DaemonEnded 0
  ${If} $PreviousDir != ""
    StrCpy $R0 $PreviousDir
    Call EndPrograms
    !insertmacro RESTORE_SET_ASIDE "OrvaneViridel.exe"
    !insertmacro RESTORE_SET_ASIDE "${DAEMON}"
    !insertmacro RESTORE_SET_ASIDE "${UNINSTALLER}"
  ${EndIf}
  ${If} $PreviousDir != $INSTDIR
    StrCpy $R0 $INSTDIR
    Call EndPrograms
  ${EndIf}

  !insertmacro ENSURE_REPLACEABLE "OrvaneViridel.exe"
  !insertmacro ENSURE_REPLACEABLE "${DAEMON}"
  !insertmacro ENSURE_REPLACEABLE "${UNINSTALLER}"

  Call CreateProgramFolder
  !insertmacro SET_ASIDE "OrvaneViridel.exe" $AsideProgram
  !insertmacro SET_ASIDE "${DAEMON}" $AsideDaemon
  !insertmacro SET_ASIDE "${UNINSTALLER}" $AsideUninstaller
  StrCpy $FilesWritten 1
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\OrvaneViridel.exe"
  File "${PROGRAMS}\${DAEMON}"
  ClearErrors
!ifdef FAIL_WRITING_UNINSTALLER
  ; The tests' build: the last write fails, once everything is set aside.
  SetErrors
!else
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
!endif
  ${If} ${Errors}
    Abort
  ${EndIf}
  ; The new files are all in place: from here on nothing fails the installation.
  StrCpy $AsideProgram 0
  StrCpy $AsideDaemon 0
  StrCpy $AsideUninstaller 0
  StrCpy $FilesWritten 0
  ; Deletions an uninstall or a move left for the restart would take the new files.
  Call CancelPendingDeletions
  !insertmacro FLUSH_FILE "OrvaneViridel.exe"
  !insertmacro FLUSH_FILE "${DAEMON}"
  !insertmacro FLUSH_FILE "${UNINSTALLER}"
  Delete /REBOOTOK "$INSTDIR\OrvaneViridel.exe.previous"
  Delete /REBOOTOK "$INSTDIR\${DAEMON}.previous"
  Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}.previous"

  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}"
  ${If} $PreviousDir != $INSTDIR
  ${AndIf} $PreviousDir != ""
    ; Installed into another folder: the product moves, and the old folder goes, with the
    ; folders the setup had made for it.
    StrCpy $R0 $PreviousDir
    !insertmacro REMOVE_FILE "OrvaneViridel.exe"
    !insertmacro REMOVE_FILE "${DAEMON}"
    !insertmacro REMOVE_FILE "${UNINSTALLER}"
    ${If} $PreviousOldUninstaller == 1
      !insertmacro REMOVE_FILE "${OLD_UNINSTALLER}"
    ${EndIf}
    ${If} $R1 == ""
      StrCpy $R1 "$PROGRAMFILES\${PUBLISHER}"
    ${EndIf}
    Call RemoveFolders
    StrCpy $R1 ""
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "${LEFT_FOLDER_VALUE}"
    ${If} ${FileExists} "$PreviousDir\*.*"
      orvane_setup::FolderId "$PreviousDir"
      Pop $0
      WriteRegStr HKLM "${UNINSTALL_KEY}" "${LEFT_FOLDER_VALUE}" $0
    ${EndIf}
  ${ElseIf} $PreviousOldUninstaller == 1
    Delete /REBOOTOK "$INSTDIR\${OLD_UNINSTALLER}"
  ${EndIf}
  ${If} $CreatedTop != ""
    StrCpy $R1 $CreatedTop
  ${EndIf}

  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\OrvaneViridel.exe" "" \
    "$INSTDIR\OrvaneViridel.exe" 0 SW_SHOWNORMAL "" "$(SHORTCUT_DESCRIPTION)"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\OrvaneViridel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; The uninstaller runs where it is (_?=, always last) and waits there for the working copy
  ; that does the removal, so that whoever starts it sees how the removal ended.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}" _?=$INSTDIR'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  ${If} $R1 != ""
    WriteRegStr HKLM "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}" "$R1"
  ${Else}
    DeleteRegValue HKLM "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}"
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; The product's own files only: the folder may hold others.
  StrCpy $R3 0
  !insertmacro ADD_SIZE "OrvaneViridel.exe"
  !insertmacro ADD_SIZE "${DAEMON}"
  !insertmacro ADD_SIZE "${UNINSTALLER}"
  IntOp $R3 $R3 / 1024
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R3
  DeleteRegValue HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}"

  ; Every user's settings folder: this user's now, the others' at their next log-on, where a
  ; log-on entry of the reminder also comes to name this folder (after a move it names the
  ; old one). The daemon's log-on command does both with the user's own rights, and shows
  ; nothing.
  StrCpy $R0 '"$INSTDIR\${DAEMON}" logon'
  Call WriteActiveSetup
  SetShellVarContext current
  CreateDirectory "${SETTINGS_FOLDER}"

  ; A log-on entry of the old folder follows the product.
  ReadRegStr $0 HKCU "${RUN_KEY}" "OrvaneVigil"
  ${If} $0 != ""
    WriteRegStr HKCU "${RUN_KEY}" "OrvaneVigil" '"$INSTDIR\${DAEMON}" -orvaneviridel'
  ${EndIf}
  ; So do those of the other users logged on now; the others' follow at their next log-on,
  ; by the per-user set-up. Their programs, ended above in their own sessions, are not started
  ; again from here: their daemons start at their next log-on.
  ${If} $PreviousDir != ""
  ${AndIf} $PreviousDir != $INSTDIR
    orvane_setup::PointOtherUsersLogOn "$PreviousDir" "$INSTDIR"
    Pop $0
  ${EndIf}
  ; A daemon ended above comes back from the new files while the reminder is on.
  StrCpy $R0 $INSTDIR
  Call StartDaemonAgain
  ${If} ${RebootFlag}
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
  ${EndIf}
SectionEnd

; A cancelled or failed installation: the files of the installation that was there come
; back, and so does its daemon.
Function .onInstFailed
  StrCpy $PutBackAtRestart 0
  StrCpy $PutBackFailed 0
  !insertmacro PUT_BACK "OrvaneViridel.exe" $AsideProgram
  !insertmacro PUT_BACK "${DAEMON}" $AsideDaemon
  !insertmacro PUT_BACK "${UNINSTALLER}" $AsideUninstaller
  ; The folders made for the new installation go again.
  StrCpy $R0 $INSTDIR
  StrCpy $R1 $CreatedTop
  ${If} $CreatedTop != ""
    Call RemoveFolders
  ${EndIf}
  ${If} $PreviousDir != ""
    StrCpy $R0 $PreviousDir
    Call StartDaemonAgain
  ${EndIf}
  ; Files of two versions until the restart: whoever runs the setup program learns that a
  ; restart is needed, not that the installation failed with the folder as it was.
  ${If} $PutBackFailed == 1
    MessageBox MB_OK|MB_ICONSTOP "$(PUT_BACK_FAILED)" /SD IDOK
  ${ElseIf} $PutBackAtRestart == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(PUT_BACK_AT_RESTART)" /SD IDOK
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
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

; An uninstaller left in a folder that is not the registered installation's (the old folder
; of a move that could not remove it, say) removes only that folder: the entry, the shortcut
; and the log-on entry belong to the installation that is registered.
Function un.onInit
  ; Started where it lies (the entry names its own folder with _?=): a working copy in a
  ; folder of its own does the removal, as a running program file cannot remove itself, and
  ; this one waits for it and ends with the exit code the copy hands over. Where no copy can
  ; run, this one does the work and leaves its own file for the restart.
  orvane_setup::SameFolder "$EXEDIR" "$INSTDIR"
  Pop $0
  ${If} $0 == 1
    ${GetParameters} $1
    orvane_setup::RunWorkingCopy "$EXEPATH" "$1" "$INSTDIR"
    Pop $2
    ${If} $2 != ""
      SetErrorLevel $2
      Quit
    ${EndIf}
  ${EndIf}
  StrCpy $Orphan 0
  ReadRegStr $R9 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrCpy $R8 $R9
  Call un.CountFiles
  ${If} $R9 != ""
  ${AndIf} $R7 > 0
    StrCpy $R8 $INSTDIR
    Call un.SameFile
    ${If} $R7 == 0
      StrCpy $Orphan 1
    ${EndIf}
  ${EndIf}
FunctionEnd

; A silent uninstall shows no page, so it keeps the settings file.
Section "Uninstall"
  SetShellVarContext current
  ${If} $Orphan == 0
  ${AndIf} ${FileExists} "$INSTDIR\OrvaneViridel.exe"
    ExecWait '"$INSTDIR\OrvaneViridel.exe" uninstall'
  ${EndIf}
  Call un.EnableDebugPrivilege
  StrCpy $R0 $INSTDIR
  Call un.EndPrograms
  ${If} $Orphan == 0
    DeleteRegValue HKCU "${RUN_KEY}" "OrvaneVigil"
    ; The eye-care program's uninstall command above has looked after every other user, so
    ; the per-user set-up has nothing left to do, and would run a file that is gone.
    !insertmacro ACTIVE_SETUP_VIEW
    DeleteRegKey HKLM "${ACTIVE_SETUP_KEY}"
    DeleteRegKey HKCU "${ACTIVE_SETUP_KEY}"
    !insertmacro DEFAULT_VIEW
    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "${CREATED_FOLDER_VALUE}"
    ${If} $R1 == ""
      StrCpy $R1 "$PROGRAMFILES\${PUBLISHER}"
    ${EndIf}
  ${Else}
    StrCpy $R1 ""
  ${EndIf}

  ; A program file in use goes at the next restart. Then the uninstaller and the entry stay
  ; until that restart, and the next log-on of an administrator finishes the removal (this
  ; uninstaller again, silently), entry included. The uninstaller itself runs from a copy
  ; elsewhere, so its own file is never in use.
  StrCpy $R0 $INSTDIR
  !insertmacro REMOVE_FILE "OrvaneViridel.exe"
  !insertmacro REMOVE_FILE "${DAEMON}"
  ${If} ${RebootFlag}
    ${If} $Orphan == 0
      WriteRegStr HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}" '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
      MessageBox MB_OK|MB_ICONINFORMATION "$(UN_REMOVE_AT_RESTART)" /SD IDOK
    ${Else}
      ; An uninstaller outside the registered installation has no entry to finish the
      ; removal later: its own file and its folder go at the restart with the held files.
      Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}"
      StrCpy $R0 $INSTDIR
      StrCpy $R1 ""
      Call un.RemoveFolders
      MessageBox MB_OK|MB_ICONINFORMATION "$(UN_ORPHAN_REMOVE_AT_RESTART)" /SD IDOK
    ${EndIf}
  ${Else}
    ; Nothing waits for the restart: the uninstaller waiting for this copy ends with 0 and
    ; lets go of its file, which goes next.
    orvane_setup::HandOver 0
    !insertmacro REMOVE_FILE "${UNINSTALLER}"
    StrCpy $R0 $INSTDIR
    Call un.RemoveFolders
    ${If} $Orphan == 0
      DeleteRegKey HKLM "${UNINSTALL_KEY}"
      DeleteRegValue HKLM "${RUN_ONCE_KEY}" "${RUN_ONCE_VALUE}"
    ${EndIf}
  ${EndIf}

  SetShellVarContext current
  ${If} $RemoveSettings == ${BST_CHECKED}
    Delete "${SETTINGS_FILE}"
    ; The programs' write lock, which stays beside the settings file between writes.
    Delete "${SETTINGS_FILE}.lock"
    RMDir "${SETTINGS_FOLDER}"
  ${EndIf}
  ${If} ${RebootFlag}
    SetErrorLevel ${ERROR_SUCCESS_REBOOT_REQUIRED}
  ${EndIf}
SectionEnd
