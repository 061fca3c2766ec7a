// The document of the design: the framework's document with the scene model as its second part. It
// holds no design data of its own: New, Open and Save go to the model part, and the model reaches the
// document's views and its modified flag through the document.
#pragma once

#include <string>

#include "model/document_file.h"
#include "model/scene_model.h"
#include "platform/document.h"

class COrvaDoc : public Document, public CSceneModel {
 public:
  COrvaDoc();
  // The design goes with the document.
  ~COrvaDoc() override;

  bool OnNewDocument() override;
  // Never fails towards the framework; LastOpenOutcome tells whether the file was read.
  bool OnOpenDocument(const std::string& path) override;
  bool OnSaveDocument(const std::string& path) override;
  // The design is written beside its path and moved into place whole: a failed save leaves nothing.
  bool FailedSaveMayLeaveAFile() const override { return false; }

  // The camera of the document's next view, made the drawing target; null after the last view, when
  // the drawing target of before the stepping is restored (the call after that starts again).
  CViewCamera* NextViewCamera() override;
  void SetModified(int flag) override;

  // What the last open found: only a file that was read, or a path that names no file yet, may
  // become the document's path.
  OpenOutcome LastOpenOutcome() const { return lastOpenOutcome_; }

 private:
  OpenOutcome lastOpenOutcome_ = OpenOutcome::kRead;
};

// No view stepping under way (tests).
void ResetViewStepping();
