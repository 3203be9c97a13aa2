#pragma once
// Whether only administrators can change a folder or a file, judged from its owner and its
// access list. Code that runs elevated loads libraries only from where this holds, as it does
// for Program Files: a folder that anyone else can change lets them plant, swap or rename what
// the elevated program loads. Depends on advapi32 alone, so that any program of the product
// (the setup's plug-in among them) can take it as it is.
#include <windows.h>

// What the object is to the code that loads from it.
enum class AdministratorsOnlyRole {
    LIBRARY_FOLDER,  // the folder a library is loaded from: nobody else may add, change or
                     // remove anything in it, nor get rights to change the files it holds
    LIBRARY_FILE,    // a library file: nobody else may change, replace or remove it
    FOLDER_ABOVE,    // a folder on the way from the volume's root to a library folder: nobody
                     // else may remove or rename what it holds, nor take it over
};

// True when the owner of `descriptor` is SYSTEM, Administrators or TrustedInstaller and no
// entry of its access list lets anyone else change the object as `role` says. A descriptor
// without an access list, or with a null one, lets everyone do everything: false.
bool IsChangedByAdministratorsOnly(PSECURITY_DESCRIPTOR descriptor, AdministratorsOnlyRole role);
