// Documents, their templates and their views.
#pragma once

#include "platform/window.h"

class View : public Window {
 public:
  View();
  ~View() override;
  WindowKind Kind() const override { return WindowKind::kView; }
  Document* GetDocument() const { return document_; }
  ChildFrame* GetParentFrame() const;
  Canvas* GetCanvas() override { return &canvas_; }

  // Draws the view into its canvas; `clip` is the area to paint.
  virtual void OnDraw(Canvas& canvas, const Rect& clip);
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
  virtual void OnUpdate(View* sender, int hint);
  // Activation of the view's frame (MDI activation or the main window's).
  virtual void OnActivateView(bool activate, View* activated, View* deactivated);

  void OnPaint(const Rect& clip) override;
  bool RouteCommand(int id) override;
  bool RouteUpdate(CommandUI& ui) override;

 protected:
  void OnClientSizeChanged() override;
  void OnDestroying() override;

 private:
  friend class Document;
  friend class DocTemplate;
  Document* document_ = nullptr;
  Canvas canvas_;
};

class Document : public CommandTarget {
 public:
  Document();
  ~Document() override;

  const std::string& GetPathName() const { return pathName_; }
  const std::string& GetTitle() const { return title_; }
  virtual void SetTitle(const std::string& title);
  // Makes the path absolute, takes it as the document's path and its file name as the title, and
  // adds it at the top of the recent-file list when asked. A path that is too long (kMaxPath) is
  // refused with a message before anything changes; returns false then.
  virtual bool SetPathName(const std::string& path, bool addToRecent = true);
  // The absolute path SetPathName would take, or nothing when it would refuse the path.
  static std::optional<std::string> AcceptedPathName(const std::string& path);
  // True when SetPathName would take the path; otherwise shows its message and returns false.
  static bool CheckPathName(const std::string& path);
  virtual bool IsModified() { return modified_; }
  virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

  virtual bool OnNewDocument() { return true; }
  virtual bool OnOpenDocument(const std::string&) { return true; }
  virtual bool OnSaveDocument(const std::string&) { return true; }
  // Whether a failed OnSaveDocument may leave a file of its own at a path that named none, which
  // Save As then takes away again. A document that writes beside the path and moves its file into
  // place only once whole leaves none: a file found there after its failure is another program's.
  virtual bool FailedSaveMayLeaveAFile() const { return true; }
  // Destroys every view's frame (and with the last view the document).
  virtual void OnCloseDocument();

  // The save-changes question "Save changes to %1?" (Yes, No, Cancel) when modified; true when the
  // caller may go on (saved, or No), false on Cancel or a failed save.
  virtual bool SaveModified();
  // Save: under the path when it names a writable file, else as Save As.
  bool DoFileSave();
  // Save under `path` (empty: ask for a name with the file dialog). On failure the path and the
  // modified flag stay as they were.
  bool DoSave(const std::string& path, bool replace = true);

  void UpdateAllViews(View* sender, int hint = 0);
  const std::vector<View*>& Views() const { return views_; }
  DocTemplate* GetDocTemplate() const { return template_; }

  void AddView(View* view);
  void RemoveView(View* view);

  // Paths this long or longer are refused.
  static constexpr size_t kMaxPath = 260;

 private:
  friend class DocTemplate;
  friend class View;
  std::string pathName_;
  std::string title_;
  bool modified_ = false;
  std::vector<View*> views_;
  DocTemplate* template_ = nullptr;
  bool closing_ = false;
};

// The document strings of a template.
struct DocStrings {
  std::string windowTitle;
  std::string docName = "Untitled";
  std::string fileNewName = "Untitled";
  std::string filterName;  // "Orvanite Files (*.ozd)"
  std::string filterExt;   // ".ozd"
  std::string regFileTypeId;
  std::string regFileTypeName;
};

// Creates documents with their child frames and views.
class DocTemplate {
 public:
  using DocFactory = std::function<std::unique_ptr<Document>()>;
  using FrameFactory = std::function<std::unique_ptr<ChildFrame>()>;
  using ViewFactory = std::function<std::unique_ptr<View>()>;
  DocTemplate(int resourceId, DocStrings strings, DocFactory doc, FrameFactory frame, ViewFactory view);
  ~DocTemplate();

  int ResourceId() const { return resourceId_; }
  const DocStrings& Strings() const { return strings_; }
  // The file dialog filter of this template ("name|*.ext|").
  std::string Filter() const;

  // A new document in a new frame; with a path the document opens it, else it is new. Null when any
  // step failed (nothing stays behind).
  Document* OpenDocumentFile(const std::optional<std::string>& path, bool makeVisible = true);
  // A further frame and view of the document; null on failure.
  ChildFrame* CreateNewFrame(Document* document);
  void InitialUpdateFrame(ChildFrame* frame, Document* document, bool makeVisible = true);
  // The untitled document's title: the new-file name with a running number.
  void SetDefaultTitle(Document* document);

  const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }
  Document* AddDocument(std::unique_ptr<Document> document);
  void DeleteDocument(Document* document);
  void CloseAllDocuments();
  bool SaveAllModified();

 private:
  int resourceId_;
  DocStrings strings_;
  DocFactory docFactory_;
  FrameFactory frameFactory_;
  ViewFactory viewFactory_;
  std::vector<std::unique_ptr<Document>> documents_;
  int untitledCount_ = 0;
};
