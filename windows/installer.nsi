; Installer of Тарвель for 64-bit Windows: Russian, for the current user by default or for
; all users, a Start menu entry, an uninstaller registered with Windows, the licence shown;
; /S installs silently (with /AllUsers or /CurrentUser to choose), and the uninstaller takes
; /S too. It starts with the rights of whoever starts it: an install for the current user
; asks for none; choosing all users (on the page or by /AllUsers) starts it again with an
; administrator's rights, which Windows asks for then.
; windows/package.sh passes VERSION, STAGE (the folder of the program's files), FILES and
; UNFILES (the generated lists of them), ICON, LICENSE and OUTFILE.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define PRODUCT "Тарвель"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvel"
!define NOTEBOOK_CLASS "Tarvel.Notebook"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Tarvel"
; A second install and the uninstaller find the mode and folder of the first.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "UninstallString"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
; MultiUser asks for the highest rights the user has: the installer asks for none itself
; (the later attribute wins) and starts itself again elevated for an install for all users.
RequestExecutionLevel user

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartInstalled

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom InstallModePage InstallModePageLeave
; The page's texts, MultiUser's own translations.
!define MULTIUSER_INSTALLMODEPAGE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка программы ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" ""

Var ModePage
Var ModeAllUsers
Var ModeCurrentUser

; Starts this installer or uninstaller again with an administrator's rights and the given
; arguments; true (the caller quits) when Windows started it.
!macro RELAUNCH_ELEVATED ARGUMENTS
  ClearErrors
  ExecShell "runas" "$EXEPATH" "${ARGUMENTS}"
!macroend

Function .onInit
  ; /AllUsers without the rights for it: the same installer, elevated, does the install.
  ${GetParameters} $0
  ${StrStr} $1 $0 "/AllUsers"
  UserInfo::GetAccountType
  Pop $2
  ${If} $1 != ""
  ${AndIf} $2 != "Admin"
  ${AndIf} $2 != "Power"
    !insertmacro RELAUNCH_ELEVATED $0
    ${If} ${Errors}
      SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    ${EndIf}
    Quit
  ${EndIf}
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  ${un.GetParameters} $0
  ${UnStrStr} $1 $0 "/AllUsers"
  UserInfo::GetAccountType
  Pop $2
  ${If} $1 != ""
  ${AndIf} $2 != "Admin"
  ${AndIf} $2 != "Power"
    ; The uninstaller runs from a copy in the temporary folder: the elevated one is told
    ; where the program is.
    !insertmacro RELAUNCH_ELEVATED "$0 _?=$INSTDIR"
    ${If} ${Errors}
      SetErrorLevel 740
    ${EndIf}
    Quit
  ${EndIf}
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; The choice of the users, shown to everyone (MultiUser's own page is shown only to those
; who already have the rights for both).
Function InstallModePage
  !insertmacro MUI_HEADER_TEXT_PAGE $(MULTIUSER_TEXT_INSTALLMODE_TITLE) $(MULTIUSER_TEXT_INSTALLMODE_SUBTITLE)
  nsDialogs::Create 1018
  Pop $ModePage
  ${NSD_CreateLabel} 0 2u 100% 42u "$(MULTIUSER_INNERTEXT_INSTALLMODE_TOP)"
  Pop $0
  ${NSD_CreateRadioButton} 15u 50u -15u 10u "$(MULTIUSER_INNERTEXT_INSTALLMODE_ALLUSERS)"
  Pop $ModeAllUsers
  ${NSD_CreateRadioButton} 15u 70u -15u 10u "$(MULTIUSER_INNERTEXT_INSTALLMODE_CURRENTUSER)"
  Pop $ModeCurrentUser
  ${If} $MultiUser.InstallMode == "AllUsers"
    ${NSD_Check} $ModeAllUsers
  ${Else}
    ${NSD_Check} $ModeCurrentUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function InstallModePageLeave
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 <> ${BST_CHECKED}
    Call MultiUser.InstallMode.CurrentUser
    Return
  ${EndIf}
  ${If} $MultiUser.Privileges == "Admin"
  ${OrIf} $MultiUser.Privileges == "Power"
    Call MultiUser.InstallMode.AllUsers
    Return
  ${EndIf}
  !insertmacro RELAUNCH_ELEVATED "/AllUsers"
  ${If} ${Errors}
    ; Refused: the page stays, for the current user's install.
    MessageBox MB_OK|MB_ICONEXCLAMATION "Без прав администратора программу можно установить только для текущего пользователя."
    Abort
  ${EndIf}
  Quit
FunctionEnd

; The finish page's "start": an elevated installer starts the program through the shell,
; so that the reader never runs with an administrator's rights.
Function StartInstalled
  ${If} $MultiUser.InstallMode == "AllUsers"
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\tarvel.exe"'
  ${Else}
    Exec '"$INSTDIR\tarvel.exe"'
  ${EndIf}
FunctionEnd

Section "${PRODUCT}"
  SectionIn RO
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tarvel.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarvel.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Разработчики проекта Тарвель"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  ; The reader's notebooks, "NAME.tarvel", open in the program (for this user, or for all
  ; users when installed for all).
  WriteRegStr SHCTX "Software\Classes\.tarvel" "" "${NOTEBOOK_CLASS}"
  WriteRegStr SHCTX "Software\Classes\${NOTEBOOK_CLASS}" "" "Тетрадь Тарвеля"
  WriteRegStr SHCTX "Software\Classes\${NOTEBOOK_CLASS}\DefaultIcon" "" "$INSTDIR\tarvel.exe,0"
  WriteRegStr SHCTX "Software\Classes\${NOTEBOOK_CLASS}\shell\open\command" "" '"$INSTDIR\tarvel.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; Only what the installer put there goes: the folder is removed when nothing else is left.
Section "Uninstall"
  ; A running program cannot be removed: nothing is taken away until it is closed.
  ${Do}
    ClearErrors
    Delete "$INSTDIR\tarvel.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel 5 ; ERROR_ACCESS_DENIED
      Abort
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Тарвель сейчас открыт. Закройте программу и нажмите «Повтор»." IDRETRY retry
    Abort
    retry:
  ${Loop}
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The file type goes with the program, unless another program has taken .tarvel since.
  ReadRegStr $0 SHCTX "Software\Classes\.tarvel" ""
  StrCmp $0 "${NOTEBOOK_CLASS}" 0 +2
    DeleteRegKey SHCTX "Software\Classes\.tarvel"
  DeleteRegKey SHCTX "Software\Classes\${NOTEBOOK_CLASS}"
  ; Made by the install where there was none (a fresh profile): gone again when left empty.
  DeleteRegKey /ifempty SHCTX "Software\Classes"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
