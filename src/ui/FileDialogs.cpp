/*
 * Copies the stored settings into a request and hands it to the current dialog service; only the
 * chosen file name is stored back.
 */
#include "ui/FileDialogs.h"

namespace ostrel {

bool TFileDialogBase::Execute() {
  TFileDialogRequest Request;
  Request.Owner = FOwner;
  Request.Save = FSave;
  Request.Title = FTitle;
  Request.FileName = FFileName;
  Request.Filter = FFilter;
  Request.DefaultExt = FDefaultExt;
  Request.FilterIndex = FFilterIndex;
  Request.Options = FOptions;
  String Chosen;
  if (!DialogService().FileDialog(Request, Chosen)) return false;
  FFileName = Chosen;
  return true;
}

}  // namespace ostrel
