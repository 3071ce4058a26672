#pragma once
// The window's "Table" source page: a CSV or tab-separated file, its delimiter and header, the
// columns to hash with the kind of each, a platform's profile, the region of telephone numbers,
// the digests' text and further digests, and a preview of the first rows as the run makes them.
// The page reads only the start of the file; what it shows is computed by the engine.
#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "engine/DigestText.h"
#include "engine/HashListOptions.h"
#include "engine/TableChoices.h"
#include "engine/TableProfile.h"
#include "engine/TableSample.h"
#include "rtl/Types.h"
#include "settings/AppSettings.h"
#include "ui/Controls.h"

class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace ostrel {

class TTableSourcePage : public QWidget {
 public:
  explicit TTableSourcePage(QWidget* Parent = nullptr);
  ~TTableSourcePage() override;

  TLabel* TableFileLabel;
  TEdit* TableFileEdit;
  TButton* TableBrowseButton;
  TLabel* TableDelimiterLabel;
  TComboBox* TableDelimiterComboBox;
  TCheckBox* TableHeaderCheckBox;
  TLabel* TableProfileLabel;
  TComboBox* TableProfileComboBox;
  TLabel* TableRegionLabel;
  TComboBox* TableRegionComboBox;
  TLabel* TableColumnsLabel;
  QTreeWidget* TableColumnsView;
  TLabel* TableKindLabel;
  TComboBox* TableKindComboBox;
  TLabel* TableEncodingLabel;
  TComboBox* TableEncodingComboBox;
  TLabel* TableDigestsLabel;
  TCheckListBox* TableDigestsList;
  // What keeps the file from being shown: it cannot be read, it is no table, a row is damaged.
  TLabel* TableProblemLabel;
  TLabel* TablePreviewLabel;
  QTreeWidget* TablePreviewView;
  // The page's controls scroll where the page is lower than they are tall.
  QScrollArea* TableScrollArea;

  // The window's digest options (HASH Type, salt, key, the "Before hashing" boxes), asked for
  // whenever the preview is made.
  std::function<THashListOptions()> HashOptions;
  // A profile was chosen that names its algorithm: the window's HASH Type follows it.
  std::function<void(uint8_t HashType)> OnProfileAlgorithm;

  // The file the edit names, read again: a new file's delimiter and header are detected, the
  // columns it has kept their choices. A file that cannot be read empties the columns and says so.
  void LoadFile(bool Detect);
  // The preview again, after a choice of the window changed.
  void UpdatePreview();

  // What the run takes from the page. The digests: HashType, then each one ticked.
  TTableChoices Choices() const;
  const TTableProfile* Profile() const { return FProfile.get(); }
  TDigestEncoding Encoding() const;
  std::vector<uint8_t> Digests(uint8_t HashType) const;
  // The columns ticked, with their kinds, by header name or (without a header) number; kept
  // also while the file is not there.
  const std::vector<TTableColumnRequest>& ChosenColumns() const { return FChosen; }
  void SetChosenColumns(const std::vector<TTableColumnRequest>& Columns);
  // The file's first rows as last read (none when it could not be).
  const TTableSample& Sample() const { return FSample; }

  // The page's choices, under keys after every other of the window.
  void LoadSettings(TAppSettings* AppSettings);
  void SaveSettings(TAppSettings* AppSettings);

 private:
  void CreateControls();
  void ArrangeControls();
  void ConnectEvents();
  // The columns list from the sample's first row, with the chosen columns ticked.
  void FillColumns();
  // FChosen from the ticks and kinds of the columns list.
  void TakeColumns();
  void ShowKindOf(QTreeWidgetItem* Item);
  void ProfileChosen();
  // Reads the profile the combo names; a profile that cannot be read is reported and none is used.
  void LoadChosenProfile();
  void ShowProblem(const String& Text);
  uint8_t ChosenDelimiter() const;
  void SetDelimiter(uint8_t Delimiter);

  TTableSample FSample;
  std::vector<TTableColumnRequest> FChosen;
  std::unique_ptr<TTableProfile> FProfile;
  String FLoadedFile;
  // While the page fills its own controls, their change handlers do nothing.
  bool FUpdating = false;
};

// The profile a Platform entry names ("google"), empty for "None".
String ProfileNameOfEntry(int Index);

}  // namespace ostrel
