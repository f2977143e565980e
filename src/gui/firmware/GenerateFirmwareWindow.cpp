/*
 * A fixed-size modal dialog over GenerateFirmwareForm. Only the Execute button, the port choice
 * and the progress bar are visible; the options panel, bank boxes and file controls are built but
 * hidden. Widget signals write into the form's public fields, and button commands go through Run,
 * which reports failures through the prompter and then redraws every widget from the form with
 * Render. Render blocks the signals of the widgets it sets, so copying the form's values back does
 * not feed them into the form again. The form can also redraw just the progress bar through its
 * progressChanged callback.
 */
#include "firmware/GenerateFirmwareWindow.h"

#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace zantor::gui {

GenerateFirmwareWindow::GenerateFirmwareWindow(GenerateFirmwareForm& form, Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), form_(form) {
    setObjectName("TFModifyFileSx");
    setWindowTitle(kCaption);
    setModal(true);
    // No system close box: the window closes with its own "X".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    execute_ = NamedButton("Execute update firmware", "LbButton2", this);
    execute_->setMinimumHeight(36);
    port_ = new QComboBox(this);
    port_->setObjectName("cbport");
    port_->setEditable(false);
    // The order of kPorts gives the combo indices that the form stores as portIndex.
    for (const char* name : GenerateFirmwareForm::kPorts)
        port_->addItem(name);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("Avanzamento");
    progress_->setTextVisible(false);
    auto* close = NamedButton("X", "LbButton1", this);
    close->setFixedWidth(32);
    close->setToolTip("Close");

    // The options panel: never shown in this product, its button is hidden too.
    options_ = NamedButton(QString::fromStdString(form_.optionsCaption), "Options", this);
    bankGroup_ = new QGroupBox(this);
    bankGroup_->setObjectName("GbBank");
    auto* bankLayout = new QHBoxLayout(bankGroup_);
    // Five boxes, one per entry of form_.banks by index; a toggle writes straight into the form
    // without a Render.
    for (int i = 0; i < 5; ++i) {
        bankBoxes_[i] = new QCheckBox(QString("Bank %1").arg(i + 1), bankGroup_);
        bankBoxes_[i]->setObjectName(QString("Cbbank%1").arg(i + 1));
        bankLayout->addWidget(bankBoxes_[i]);
        connect(bankBoxes_[i], &QCheckBox::toggled, this,
                [this, i](bool on) { form_.banks[i].checked = on; });
    }
    dirFileBin_ = NamedButton("Directory File Bin", "DirFileBin", this);
    openFile_ = NamedButton("Open Firmware", "OpenFile", this);
    newNameLabel_ = new QLabel("Name new Firmware:", this);
    newNameLabel_->setObjectName("Label3");
    newName_ = new QLineEdit(this);
    newName_->setObjectName("NewFileSx");
    modify_ = NamedButton("Execute Modify File Sx", "ExeModFileSx", this);
    updateOnly_ = NamedButton("Execute update firmware", "ExeUpdateFir", this);
    // All of these start hidden. Render can show the bank group and the folder button when
    // optionsPanelVisible is set; nothing here ever shows the others.
    for (QWidget* w : std::initializer_list<QWidget*>{options_, bankGroup_, dirFileBin_, openFile_,
                                                      newNameLabel_, newName_, modify_, updateOnly_})
        w->hide();

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(close);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel("Port:", this));
    portRow->addWidget(port_);
    portRow->addStretch();
    portRow->addWidget(options_);
    auto* hidden = new QHBoxLayout;
    hidden->addWidget(openFile_);
    hidden->addWidget(dirFileBin_);
    hidden->addWidget(newNameLabel_);
    hidden->addWidget(newName_);
    hidden->addWidget(modify_);
    hidden->addWidget(updateOnly_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(execute_);
    layout->addLayout(portRow);
    layout->addWidget(progress_);
    layout->addWidget(bankGroup_);
    layout->addLayout(hidden);
    layout->setContentsMargins(16, 8, 16, 16);

    // Lets the form redraw the progress bar alone, without the rest of Render.
    form_.progressChanged = [this] { RenderProgress(); };
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // An index of -1, which an empty combo reports, is ignored.
    connect(port_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) form_.portIndex = index;
    });
    connect(execute_, &QPushButton::clicked, this, [this] {
        // Disabled before the command runs, so a second click cannot start another update; the
        // Render inside Run enables it again only if form_.executeEnabled is set.
        execute_->setEnabled(false);
        Run([this] { form_.ExecuteUpdateFirmware(); });
    });
    connect(options_, &QPushButton::clicked, this, [this] { Run([this] { form_.ToggleOptions(); }); });
    connect(dirFileBin_, &QPushButton::clicked, this, [this] { Run([this] { form_.ChooseBankFolder(); }); });
    connect(openFile_, &QPushButton::clicked, this, [this] { Run([this] { form_.OpenFirmware(); }); });
    // Any change counts, typed or not: a screen reader sets the text without keys.
    connect(newName_, &QLineEdit::textChanged, this,
            [this](const QString& text) { form_.SetNewFirmwareName(ToStdString(text)); });
    connect(modify_, &QPushButton::clicked, this, [this] { Run([this] { form_.BuildFirmwareOnly(); }); });
    connect(updateOnly_, &QPushButton::clicked, this, [this] { Run([this] { form_.LaunchFlashWriter(); }); });

    // Fixed to the layout's preferred size and at least 420 pixels wide; the hidden widgets take
    // no room.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void GenerateFirmwareWindow::Run(const std::function<void()>& command) {
    RunReported(prompter_, command);
    // Render follows the command, so every widget mirrors whatever state the command left in the
    // form.
    Render();
}

void GenerateFirmwareWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setWindowTitle(ProjectTitle(kCaption, form_.workspace(), form_.target));
    // The form refreshes its own state before Render copies it into the widgets.
    form_.Show();
    Render();
    // Centred horizontally, lower edge on the screen's middle line.
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect s = screen->geometry();
        // Example: on a 1920 by 1080 screen at the origin, a 420 by 200 window moves to x = 960 -
        // 210 = 750 and y = 540 - 200 = 340.
        move(s.x() + s.width() / 2 - width() / 2, s.y() + s.height() / 2 - height());
    }
}

void GenerateFirmwareWindow::RenderProgress() {
    // The maximum is at least 1, so a form maximum of 0 still gives a usable bar; the value is
    // clamped, so position 150 against maximum 100 shows 100.
    progress_->setMaximum(std::max(form_.progressMaximum, 1));
    progress_->setValue(std::min(form_.progressPosition, progress_->maximum()));
}

void GenerateFirmwareWindow::Render() {
    execute_->setEnabled(form_.executeEnabled);
    modify_->setEnabled(form_.buildOnlyEnabled);
    {
        // Blocked so that setting the index does not send currentIndexChanged back into
        // form_.portIndex.
        QSignalBlocker block(port_);
        port_->setCurrentIndex(form_.portIndex);
    }
    RenderProgress();
    options_->setText(ToQString(form_.optionsCaption));
    bankGroup_->setVisible(form_.optionsPanelVisible);
    dirFileBin_->setVisible(form_.optionsPanelVisible);
    for (int i = 0; i < 5; ++i) {
        QSignalBlocker block(bankBoxes_[i]);
        const auto& box = form_.banks[i];
        bankBoxes_[i]->setVisible(box.visible);
        bankBoxes_[i]->setChecked(box.checked);
        // A bank marked red gets a red background; an empty style sheet takes it away again.
        bankBoxes_[i]->setStyleSheet(box.red ? "QCheckBox { background-color: rgb(255, 0, 0); }" : "");
    }
    // The blocker lasts until the function ends; without it, setText would fire textChanged and
    // call SetNewFirmwareName with the same text.
    QSignalBlocker block(newName_);
    newName_->setText(ToQString(form_.values.newFirmwareName));
}

} // namespace zantor::gui
