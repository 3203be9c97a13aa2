#pragma once
// CIndirectDialogImpl: a dialog run from a template built in memory. T fills m_Template in
// its DoInitTemplate(), which runs afresh before every run.
#include "framework/dialog_impl.h"
#include "framework/mem_dlg_template.h"
#include "framework/module_instance.h"

template <class T, class TDlgTemplate = CMemDlgTemplate, class TBase = CDialogImpl<T>>
class CIndirectDialogImpl : public TBase {
public:
    // Runs the dialog modally and returns what EndDialog was given; -1 when the dialog could
    // not be made (no template, or this object already has a window). Nothing of the object
    // is touched once the run has ended, so OnFinalMessage may delete it.
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM dwInitParam = 0)
    {
        if (this->m_hWnd)
            return -1;
        m_Template.Reset();
        static_cast<T *>(this)->DoInitTemplate();
        if (!m_Template.IsValid())
            return -1;
        TBase *waiting = this;
        CWndCreation::Begin(waiting);
        INT_PTR result = ::DialogBoxIndirectParamW(ModuleInstance(), m_Template.GetTemplatePtr(),
                                                   hWndParent, T::StartDialogProc, dwInitParam);
        CWndCreation::End(waiting);
        return result;
    }

protected:
    TDlgTemplate m_Template;
};
