#include "app/orva_doc.h"

#include "model/document_file.h"
#include "platform/program_state.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

namespace {

// One stepping through a document's views at a time, for the whole program.
struct ViewStepping {
  COrvaView* savedDrawView = nullptr;  // the drawing target when the stepping began
  size_t position = 0;                 // the next view in the document's list
  View* lastView = nullptr;            // the view the last step returned; null: no stepping under way
};
ViewStepping g_viewStepping;

}  // namespace

void ResetViewStepping() { g_viewStepping = ViewStepping(); }

namespace {
[[maybe_unused]] const bool kStateResetRegistered = RegisterStateReset(StateLayer::kApp, ResetViewStepping);
}  // namespace

COrvaDoc::COrvaDoc() = default;

COrvaDoc::~COrvaDoc() { NewModel(); }

bool COrvaDoc::OnNewDocument() {
  NewModel();
  return true;
}

bool COrvaDoc::OnOpenDocument(const std::string& path) { return OpenModel(*this, path, &lastOpenOutcome_) != 0; }

bool COrvaDoc::OnSaveDocument(const std::string& path) { return SaveModel(*this, path) != 0; }

CViewCamera* COrvaDoc::NextViewCamera() {
  ViewStepping& s = g_viewStepping;
  if (!s.lastView) {
    s.position = 0;
    s.savedDrawView = GetDrawView();
  }
  const std::vector<View*>& views = Views();
  while (s.position < views.size()) {
    View* view = views[s.position++];
    if (auto* orva = dynamic_cast<COrvaView*>(view)) {
      SetDrawView(orva);
      s.lastView = view;
      return orva;
    }
  }
  SetDrawView(s.savedDrawView);
  s = ViewStepping();
  return nullptr;
}

void COrvaDoc::SetModified(int flag) { SetModifiedFlag(flag != 0); }
