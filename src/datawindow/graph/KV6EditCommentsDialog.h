#pragma once

// "Edit Comments": every comment of a data window in one grid, with commands to find one on the
// graph, add, edit, lock, delete and duplicate them.

#include <QDialog>

#include <vector>

class QAction;
class QTableWidget;

namespace kvw {

class TKV6GraphTab;

class TfrmEditComments : public QDialog {
public:
    explicit TfrmEditComments(TKV6GraphTab& graph, QWidget* parent = nullptr);

    QTableWidget* Grid() const { return grid_; }
    void Fill();
    void FindOnGraph();
    void AddNew();
    void EditCurrent();
    void ToggleLocked();
    // From the last selected row to the first; asks for each unless told not to or answered All.
    void DeleteSelected(bool withoutQuestion);
    void DuplicateSelected();

protected:
    void done(int result) override;

private:
    std::vector<int> SelectedRows() const;
    void ShowRowHint(int row);

    TKV6GraphTab& graph_;
    QTableWidget* grid_;
    QAction* locked_ = nullptr;
};

}  // namespace kvw
