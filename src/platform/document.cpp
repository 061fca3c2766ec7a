// Views, documents, document templates and the recent-file list.
#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "platform/common_dialogs.h"
#include "platform/framework.h"

// ---------------------------------------------------------------------------------------------------
// View.

View::View() = default;

// A view deleted without OnDestroying is still in the document's list; leaving it here keeps a
// dangling pointer out of `views_`. After a normal teardown `document_` is already null.
View::~View() {
  if (document_) document_->RemoveView(this);
}

ChildFrame* View::GetParentFrame() const {
  for (Window* w = Parent(); w != nullptr; w = w->Parent())
    if (w->Kind() == WindowKind::kChildFrame) return static_cast<ChildFrame*>(w);
  return nullptr;
}

void View::OnDraw(Canvas&, const Rect&) {}

void View::OnUpdate(View*, int) { Invalidate(); }

void View::OnActivateView(bool, View*, View*) {}

void View::OnPaint(const Rect& clip) {
  OnDraw(canvas_, clip);
  Window::OnPaint(clip);
}

void View::OnClientSizeChanged() {
  if (canvas_.Width() != ClientWidth() || canvas_.Height() != ClientHeight())
    canvas_.Resize(ClientWidth(), ClientHeight());
}

void View::OnDestroying() {
  // The document loses the view now; with its last view it goes (unless it is closing itself).
  if (document_) {
    // RemoveView clears `document_`, so the pointer is kept here for the test that follows.
    Document* doc = document_;
    doc->RemoveView(this);
    if (doc->Views().empty() && doc->GetDocTemplate() && !doc->closing_) doc->GetDocTemplate()->DeleteDocument(doc);
  }
}

// A view's commands: the view, then its document, then the frames above it.
bool View::RouteCommand(int id) {
  // The first target that takes the command ends the route, so a view's handler hides its
  // document's handler for the same id.
  if (OnCmdMsg(id)) return true;
  if (document_ && document_->OnCmdMsg(id)) return true;
  return false;
}

bool View::RouteUpdate(CommandUI& ui) {
  if (OnUpdateCmdMsg(ui)) return true;
  if (document_ && document_->OnUpdateCmdMsg(ui)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Document.

Document::Document() = default;

Document::~Document() {
  // Views can outlive their document. With the pointer cleared, their destructors do not call
  // RemoveView on a freed object.
  for (View* v : views_) v->document_ = nullptr;
}

void Document::SetTitle(const std::string& title) {
  title_ = title;
  for (View* v : views_)
    if (ChildFrame* f = v->GetParentFrame()) f->OnUpdateFrameTitle();
  if (Application* app = Application::Current())
    if (MainFrame* frame = app->GetMainFrame()) frame->OnUpdateFrameTitle();
}

std::optional<std::string> Document::AcceptedPathName(const std::string& path) {
  // The length is tested here and again below, because making a relative path absolute can
  // lengthen it. 259 bytes pass, 260 do not.
  if (path.empty() || path.size() >= kMaxPath) return std::nullopt;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  // Normalising works on the text alone, so the file need not exist: "/home/a/../b.ozd" becomes
  // "/home/b.ozd".
  std::string full = absolute.lexically_normal().string();
  if (full.size() >= kMaxPath) return std::nullopt;
  return full;
}

bool Document::CheckPathName(const std::string& path) {
  if (AcceptedPathName(path)) return true;
  if (Application* app = Application::Current())
    app->MessageBox(path + " contains an invalid path.", kMbOk | kMbIconError);
  return false;
}

bool Document::SetPathName(const std::string& path, bool addToRecent) {
  if (!CheckPathName(path)) return false;
  // The dereference relies on CheckPathName having just accepted the same path.
  const std::string full = *AcceptedPathName(path);
  pathName_ = full;
  std::string name = std::filesystem::path(full).filename().string();
  // A path that ends in a slash has no file name; the whole path then serves as the title.
  SetTitle(name.empty() ? full : name);
  if (addToRecent)
    if (Application* app = Application::Current()) app->AddToRecentFileList(full);
  return true;
}

void Document::OnCloseDocument() {
  // While this is set, View::OnDestroying does not delete the document when its last view goes.
  // Without it `this` would be freed inside the loop below.
  closing_ = true;
  // Frames go first; each takes its view out of the list.
  std::vector<View*> views = views_;
  // Walks the copy because each destroyed view removes itself from `views_`. A view with no frame,
  // or whose frame has no main frame, is destroyed directly.
  for (View* v : views) {
    ChildFrame* frame = v->GetParentFrame();
    MainFrame* main = frame ? frame->GetMainFrame() : nullptr;
    if (main) main->DestroyChildFrame(frame);
    else v->Destroy();
  }
  closing_ = false;
  if (template_) template_->DeleteDocument(this);  // `this` is gone now
}

bool Document::SaveModified() {
  if (!IsModified()) return true;
  Application* app = Application::Current();
  // With no application there is nobody to ask, so the caller goes on without saving.
  if (app == nullptr) return true;
  std::string name = pathName_.empty() ? title_ : pathName_;
  int answer = app->MessageBox("Save changes to " + name + "?", kMbYesNoCancel | kMbIconQuestion);
  if (answer == kIdCancel) return false;
  // Yes is not enough by itself: if the user then cancels the file dialog or the write fails,
  // false stops the caller too.
  if (answer == kIdYes) return DoFileSave();
  return true;
}

bool Document::DoFileSave() {
  // A path that is missing, not a regular file or write-protected turns into an empty string,
  // which makes DoSave ask for a name.
  bool writable = !pathName_.empty() && std::filesystem::is_regular_file(pathName_) &&
                  access(pathName_.c_str(), W_OK) == 0;
  return DoSave(writable ? pathName_ : std::string());
}

// With `replace` false this writes a copy: the document's path, title and recent-file entry stay
// as they are.
bool Document::DoSave(const std::string& path, bool replace) {
  std::string target = path;
  bool chosen = false;
  Application* app = Application::Current();
  if (target.empty()) {
    if (app == nullptr) return false;
    FileDialogRequest request;
    request.open = false;
    request.filter = template_ ? template_->Filter() : std::string();
    request.initialName = title_;
    // The template's extension when the name has none; the question before replacing a file names
    // the file that is really written.
    request.finalName = [this](const std::string& name, int) {
      if (!template_ || template_->Strings().filterExt.empty()) return name;
      // Drops the leading dot: ".ozd" is passed as "ozd".
      return WithDefaultExtension(name, template_->Strings().filterExt.substr(1));
    };
    int filterIndex = 1;
    std::optional<std::string> answer = app->FileDialog(request, filterIndex);
    if (!answer) return false;
    // The answer goes through the same callback the dialog was given, so the file written is the
    // one its question named.
    target = request.finalName(*answer, filterIndex);
    chosen = true;
  }
  if (target.size() >= kMaxPath) {
    if (app) app->MessageBox(target + " contains an invalid path.", kMbOk | kMbIconError);
    return false;
  }
  std::error_code ec;
  // Must be asked before the save, since afterwards an old file and one the save created look the
  // same.
  bool existed = std::filesystem::exists(target, ec);
  if (!OnSaveDocument(target)) {
    // A file that the failed save created is taken away again; an earlier file is left alone.
    if (chosen && !existed && FailedSaveMayLeaveAFile()) std::filesystem::remove(target, ec);
    return false;
  }
  if (replace) SetPathName(target, true);
  return true;
}

void Document::UpdateAllViews(View* sender, int hint) {
  // A copy, so an OnUpdate that adds or removes views does not upset the walk. A null sender means
  // every view is updated.
  std::vector<View*> views = views_;
  for (View* v : views)
    if (v != sender) v->OnUpdate(sender, hint);
}

void Document::AddView(View* view) {
  // Adding a view twice has no effect, so each view is listed once and updated once.
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  view->document_ = this;
}

void Document::RemoveView(View* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  // Cleared only if it still names this document, so a view that has since joined another keeps
  // its link.
  if (view->document_ == this) view->document_ = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Document template.

DocTemplate::DocTemplate(int resourceId, DocStrings strings, DocFactory doc, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId),
      strings_(std::move(strings)),
      docFactory_(std::move(doc)),
      frameFactory_(std::move(frame)),
      viewFactory_(std::move(view)) {}

DocTemplate::~DocTemplate() {
  // The documents are destroyed with the member vector, after this body; by then none of them
  // points back at the template.
  for (auto& d : documents_) d->template_ = nullptr;
}

std::string DocTemplate::Filter() const {
  if (strings_.filterName.empty() || strings_.filterExt.empty()) return std::string();
  // "Orvanite Files (*.ozd)" with ".ozd" gives "Orvanite Files (*.ozd)|*.ozd|".
  return strings_.filterName + "|*" + strings_.filterExt + "|";
}

// The template owns the document from here on. The returned pointer stays good while the list
// grows and ends with DeleteDocument.
Document* DocTemplate::AddDocument(std::unique_ptr<Document> document) {
  document->template_ = this;
  documents_.push_back(std::move(document));
  return documents_.back().get();
}

void DocTemplate::DeleteDocument(Document* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [document](const std::unique_ptr<Document>& d) { return d.get() == document; });
  if (it == documents_.end()) return;
  // Taken out of the list before it is destroyed, so `documents_` never shows a half-destroyed
  // document. A pointer not in the list is only compared, and nothing happens.
  std::unique_ptr<Document> doomed = std::move(*it);
  documents_.erase(it);
  doomed.reset();
}

// Ends because OnCloseDocument removes the document from the list through DeleteDocument; an
// override must keep doing so.
void DocTemplate::CloseAllDocuments() {
  while (!documents_.empty()) documents_.back()->OnCloseDocument();
}

bool DocTemplate::SaveAllModified() {
  std::vector<Document*> docs;
  for (auto& d : documents_) docs.push_back(d.get());
  // The first Cancel or failed save stops the walk; documents saved before it stay saved.
  for (Document* d : docs)
    if (!d->SaveModified()) return false;
  return true;
}

void DocTemplate::SetDefaultTitle(Document* document) {
  // Counts up before use, so the default name starts at "Untitled1". The count belongs to the
  // template and numbers are not reused.
  document->SetTitle(strings_.fileNewName + std::to_string(++untitledCount_));
}

ChildFrame* DocTemplate::CreateNewFrame(Document* document) {
  Application* app = Application::Current();
  MainFrame* main = app ? app->GetMainFrame() : nullptr;
  if (main == nullptr || !frameFactory_ || !viewFactory_) return nullptr;
  std::unique_ptr<ChildFrame> frame = frameFactory_();
  std::unique_ptr<View> view = viewFactory_();
  if (!frame || !view) return nullptr;
  ChildFrame* raw = frame.get();
  // The frame owns the view, and `view_` is a plain pointer to the same object. `raw` was taken
  // earlier because ownership of the frame moves on to the main frame.
  frame->ownedView_ = std::move(view);
  frame->view_ = frame->ownedView_.get();
  // Linked first, so the view already has its document while AddChildFrame runs.
  if (document) document->AddView(frame->view_);
  if (!main->AddChildFrame(std::move(frame), document ? document->GetTitle() : std::string())) {
    return nullptr;
  }
  return raw;
}

void DocTemplate::InitialUpdateFrame(ChildFrame* frame, Document*, bool makeVisible) {
  if (frame == nullptr) return;
  if (View* v = frame->GetActiveView()) v->OnInitialUpdate();
  frame->OnUpdateFrameTitle();
  if (makeVisible) {
    frame->Show(true);
    if (MainFrame* main = frame->GetMainFrame()) main->MDIActivate(frame);
  }
}

Document* DocTemplate::OpenDocumentFile(const std::optional<std::string>& path, bool makeVisible) {
  // A path that cannot be taken is refused before anything is made.
  if (path && (path->empty() || path->size() >= Document::kMaxPath)) {
    if (Application* app = Application::Current())
      app->MessageBox(*path + " contains an invalid path.", kMbOk | kMbIconError);
    return nullptr;
  }
  if (!docFactory_) return nullptr;
  std::unique_ptr<Document> owned = docFactory_();
  if (!owned) return nullptr;
  Document* doc = AddDocument(std::move(owned));
  ChildFrame* frame = CreateNewFrame(doc);
  if (frame == nullptr) {
    DeleteDocument(doc);
    return nullptr;
  }
  if (!path) {
    // The title comes before OnNewDocument, so an override can still replace it.
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
      // Closing destroys the frame along with the document, so `doc` must not be used after this.
      doc->OnCloseDocument();
      return nullptr;
    }
  } else {
    if (!doc->OnOpenDocument(*path)) {
      doc->OnCloseDocument();
      return nullptr;
    }
    // Loading may have set the flag through the document's own setters; a file just opened has
    // nothing to save.
    doc->SetModifiedFlag(false);
    // Can still fail although the length was tested above, because that test saw the path before
    // it was made absolute.
    if (!doc->SetPathName(*path, true)) {
      doc->OnCloseDocument();
      return nullptr;
    }
  }
  // The view's first update comes last, when the document has its content, title and path.
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

// ---------------------------------------------------------------------------------------------------
// Recent files.

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  // An equal path is removed first, so adding moves it to the front: [a, b, c] with c added
  // becomes [c, a, b]. The comparison is by exact text.
  files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
  files_.insert(files_.begin(), path);
  if (static_cast<int>(files_.size()) > size_) files_.resize(static_cast<size_t>(size_));
}

void RecentFileList::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  files_.erase(files_.begin() + index);
}

void RecentFileList::ReadList(Profile& profile) {
  files_.clear();
  for (int i = 0; i < size_; ++i) {
    std::string path = profile.GetString("Recent File List", "File" + std::to_string(i + 1), "");
    // Empty entries are skipped, so the list has no gaps: with only File1 and File3 stored, they
    // become entries 0 and 1.
    if (!path.empty()) files_.push_back(path);
  }
}

void RecentFileList::WriteList(Profile& profile) const {
  // Runs over all `size_` slots, not just the filled ones, so keys left from a longer list are
  // removed.
  for (int i = 0; i < size_; ++i) {
    std::string key = "File" + std::to_string(i + 1);
    if (i < Count())
      profile.WriteString("Recent File List", key, files_[static_cast<size_t>(i)]);
    else
      profile.RemoveKey("Recent File List", key);
  }
}

namespace {
// '&' in a path must not become a mnemonic mark.
std::string EscapeAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Doubles the mark: "R&D.ozd" becomes "R&&D.ozd".
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}
}  // namespace

void RecentFileList::UpdateMenu(Menu& menu) const {
  for (int pos = 0; pos < menu.Count(); ++pos) {
    if (Menu* sub = menu.GetSubMenu(pos)) {
      // Each submenu is handled by its own call, whose return ends only that submenu; the walk
      // here goes on.
      UpdateMenu(*sub);
      continue;
    }
    int id = menu.GetItemId(pos);
    if (id < kCmdFileMruFirst || id > kCmdFileMruLast) continue;
    // The run of recent-file items starts here: replace it whole.
    while (pos < menu.Count() && menu.GetSubMenu(pos) == nullptr && menu.GetItemId(pos) >= kCmdFileMruFirst &&
           menu.GetItemId(pos) <= kCmdFileMruLast)
      menu.RemoveItem(pos);
    if (files_.empty()) {
      // The placeholder keeps the first recent-file id, so a later call finds the place again once
      // there are files.
      menu.InsertItem(pos, kCmdFileMruFirst, "Recent File");
      menu.SetEnabled(pos, false);
      return;
    }
    for (int i = 0; i < Count() && i < size_; ++i) {
      std::string label = "&";
      // The mnemonic is one digit: the first entry gets "&1" and the tenth, 10 % 10, gets "&0".
      label += std::to_string((i + 1) % 10);
      label += ' ';
      label += EscapeAmpersands(files_[static_cast<size_t>(i)]);
      menu.InsertItem(pos + i, kCmdFileMruFirst + i, label);
    }
    return;
  }
}
