/*
 * Builds the fixed-size modal About dialog: a clickable logo beside a bold title and subtitle, a
 * grid of fixed facts plus the data folder taken from the main form, a link, and an OK button
 * below. The logo and the link both end in MainForm::OpenProductPage on the referenced form, so
 * that form must outlive the dialog. OK accepts the dialog.
 */
#include "app/AboutWindow.h"

#include "app/Logo.h"
#include "app/MainForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zantor::gui {

AboutWindow::AboutWindow(MainForm& mainForm, QWidget* parent) : QDialog(parent) {
    setObjectName("TFAbout");
    setWindowTitle("About...");
    // CustomizeWindowHint with only WindowTitleHint gives a title bar with no close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* logo = new Logo(this);
    logo->setObjectName("Image2");
    logo->setFixedSize(140, 140);
    logo->setAccessibleName("Product page");

    auto* title = new QLabel("Software Zantor ", this);
    QFont big = title->font();
    big.setBold(true);
    // Scales the label's own point size, so a 9 pt default becomes 14.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    title->setFont(big);
    auto* subtitle = new QLabel("CAN to CAN Filter Fiber Optic", this);

    auto* facts = new QGridLayout;
    const char* rows[][2] = {
        {"Software Code : ", "KB40913RT"}, {"Version :", "1.000"}, {"Document Code :", "KD40913RT"}};
    // Each entry of rows fills grid row r, with the label in column 0 and the value in column 1,
    // so the data folder lands in row 3.
    for (int r = 0; r < 3; ++r) {
        facts->addWidget(new QLabel(rows[r][0], this), r, 0);
        facts->addWidget(new QLabel(rows[r][1], this), r, 1);
    }
    // Where this copy keeps its projects: beside the program, or the user's data folder when installed.
    facts->addWidget(new QLabel("Data folder :", this), 3, 0);
    auto* data = new QLabel(QString::fromStdString(mainForm.DataFolder()), this);
    data->setObjectName("DataFolder");
    // Selectable so the path can be copied, but not editable.
    data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    facts->addWidget(data, 3, 1);
    // Only the value column takes spare width, so a long data-folder path widens that column and
    // leaves the labels alone.
    facts->setColumnStretch(1, 1);

    // kProductPage is the link target and kMakerSite the shown text, both read as Latin-1.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:blue\">%2</a>")
                                .arg(QString::fromLatin1(kProductPage), QString::fromLatin1(kMakerSite)),
                            this);
    link->setObjectName("Label4");
    link->setCursor(Qt::PointingHandCursor);
    // openExternalLinks stays off, so activating the link by mouse or keyboard only emits
    // linkActivated, which is handled below.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setAccessibleName("Product page");

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OK");
    ok->setDefault(true);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(subtitle);
    text->addSpacing(8);
    text->addLayout(facts);
    text->addSpacing(8);
    text->addWidget(link);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The logo click and the link both end in the same form call; the link's href itself is never
    // opened here.
    connect(logo, &Logo::clicked, this, [&mainForm] { mainForm.OpenProductPage(); });
    connect(link, &QLabel::linkActivated, this, [&mainForm] { mainForm.OpenProductPage(); });
}

} // namespace zantor::gui
