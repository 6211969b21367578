/*
 * Lets the user pick an input, an output and a kind of work, then runs that work on a worker
 * thread and reports what came of it. The path fields, radios and check boxes feed work(),
 * unpacking() and the proposed output name; executeAction() turns them into a Running object that
 * holds the job. The job is opened and the user questioned on the GUI thread before the worker
 * starts; the worker leaves its result in Running, and operationFinished() reads it back on the
 * GUI thread and commits the output. The member running marks an operation under way, and a cancel
 * request ends in operationFinished() like any other end.
 */
#include "files/FileEncryptionDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

#include "base/OutputTarget.h"
#include "base/SecretBytes.h"
#include "base/SettingsKeys.h"
#include "files/FileCryptJob.h"
#include "files/FolderCryptJob.h"
#include "gpg/GpgContext.h"
#include "keys/table/KeyList.h"
#include "keys/server/KeyServerImportDialog.h"
#include "keys/generate/NewPassphraseDialog.h"
#include "keys/table/Recipients.h"
#include "verify/VerifyLevelLook.h"
#include "verify/VerifyVerdict.h"

namespace {

// Not a constant, because setProgressDelay() changes it; it is shared by all dialogs of this kind.
int progressDelayMsecs = 500;
// The path fields show a path of this many characters whole.
constexpr int pathCharacters = 60;
// The bar counts in thousandths because QProgressBar takes int values, while the byte counts are
// qint64 and can exceed that range.
constexpr int progressSteps = 1000;

// Shows the title and text of a failed open() or run(); a critical result gets the critical icon,
// any other a warning.
void showFailure(QWidget *parent, const FileCryptJob::Result &result)
{
    // A result without title and text has nothing to tell, so no empty box comes up.
    if (result.title.isEmpty() && result.text.isEmpty())
        return;
    QMessageBox box(result.critical ? QMessageBox::Critical : QMessageBox::Warning, result.title,
                    result.text, QMessageBox::Ok, parent);
    // The format is set explicitly because a message box otherwise guesses it from the content,
    // and text that merely looks like markup would then be rendered as such.
    box.setTextFormat(result.richText ? Qt::RichText : Qt::PlainText);
    box.exec();
}

// The box after a signed file was decrypted or a file verified: `lead` (where the content
// went, or which files were checked), then who signed it, in the words of the verification
// bar and on its background colour. Its icon says the same: information when every signature
// is good, a warning for a missing key, critical for a bad signature. While a signer's key is
// missing, the box offers to fetch it from the keyserver, as the bar does; the import runs on
// with its report after the box and the file dialog have closed.
void showVerified(Crypto::GpgContext *context, const QString &title, const QString &lead,
                  Verification verification)
{
    // The parameter is taken by value, so this changes the function's own copy and not the
    // caller's verification.
    verification.file = true;
    const VerifyVerdict verdict = verifyVerdict(verification, signerLookup(context));
    // Critical is the starting point, so a verdict level that is neither good nor warning shows as
    // critical without being listed here.
    QMessageBox::Icon icon = QMessageBox::Critical;
    if (verdict.level == LABEL_GOOD)
        icon = QMessageBox::Information;
    else if (verdict.level == LABEL_WARNING)
        icon = QMessageBox::Warning;
    // Names and addresses of signers are others' text: never taken as markup.
    QMessageBox box(icon, title, lead + "\n\n" + verdict.text(), QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Keeps the level readable from outside the box, as a number that doesn't depend on the
    // translated text.
    box.setProperty("verifyLevel", int(verdict.level));
    // This is the object name Qt gives the text label inside a message box. If no label of that
    // name is found, the box still shows its text and icon, just without the colour.
    if (auto *label = box.findChild<QLabel *>("qt_msgbox_label")) {
        setVerifyLevelLook(label, verdict.level);
        label->setMargin(6);
    }
    // Stays null when no key is missing, which the test after exec() relies on.
    QPushButton *importButton = nullptr;
    if (!verdict.missingKeyIds.isEmpty())
        importButton = box.addButton(FileEncryptionDialog::tr("Import missing key from Keyserver"),
                                     QMessageBox::ActionRole);
    box.exec();
    // The import gets the box's parent as its window, not the box, because the box is a local that
    // is destroyed when this function returns.
    if (importButton && box.clickedButton() == importButton)
        KeyServerImportDialog::importInBackground(context, nullptr, verdict.missingKeyIds, box.parentWidget(),
                                                  verification.signedData, verdict.missingKeyAddresses);
}

}  // namespace

// One operation under way: the job (of a file, or of a folder), the worker thread that runs it
// and the progress dialog, which shows only when the work takes longer than the delay.
struct FileEncryptionDialog::Running {
    // Each constructor fills one of the two job pointers and leaves the other null. The methods
    // below rely on that: they use the folder job when it is set and otherwise the file job
    // without a further check.
    explicit Running(std::unique_ptr<FileCryptJob> job) : file(std::move(job)) {}
    explicit Running(std::unique_ptr<FolderCryptJob> job) : folder(std::move(job)) {}
    // Covers an operation destroyed while its worker still exists, as when the dialog is deleted
    // during the work. The wait has to come before the members go, since the worker uses the job,
    // the passphrase and the result until run() returns. Without a worker, as after a refused
    // open(), there is nothing to stop.
    ~Running()
    {
        if (worker) {
            cancel();
            worker->wait();
            delete worker;
        }
    }

    FileCryptJob::Result open() { return folder ? folder->open() : file->open(); }
    FileCryptJob::Result run() { return folder ? folder->run() : file->run(); }
    void cancel() { folder ? folder->cancel() : file->cancel(); }
    bool commit(QString *error) { return folder ? folder->commit(error) : file->commit(error); }
    void setPassphraseHandler(FileCryptJob::PassphraseHandler handler)
    {
        folder ? folder->setPassphraseHandler(std::move(handler)) : file->setPassphraseHandler(std::move(handler));
    }
    QString inputPath() const { return folder ? folder->inputPath() : file->inputPath(); }
    QString outputPath() const { return folder ? folder->outputPath() : file->outputPath(); }
    qint64 inputSize() const { return folder ? folder->inputSize() : file->inputSize(); }
    // A folder job counts as not signing here, so the null file pointer is not touched for it.
    bool signs() const { return file && file->signs(); }
    bool unpacking() const { return folder && folder->unpacking(); }
    // A decrypted archive unpacks into a new folder, which nothing stands in the way of.
    bool makesFolder() const { return folder && folder->direction() == FolderCryptJob::Direction::Decrypt; }
    // Translates the folder job's own direction type into that of the file job, so that the
    // dialog's code can compare one type for both.
    FileCryptJob::Direction direction() const
    {
        if (!folder)
            return file->direction();
        return folder->direction() == FolderCryptJob::Direction::Encrypt ? FileCryptJob::Direction::Encrypt
                                                                          : FileCryptJob::Direction::Decrypt;
    }

    std::unique_ptr<FileCryptJob> file;
    std::unique_ptr<FolderCryptJob> folder;
    // The passphrase handler holds a pointer to this member, so it has to stay in place until the
    // worker has ended.
    SecretBytes passphrase;  // the new passphrase of an encryption with one
    FileCryptJob::Result result;  // written by the worker, read after it finished
    OutputTarget agreed;          // what stood at the output's name when the user agreed
    // Null before the start and again once operationFinished() has deleted the thread; the
    // destructor takes a non-null pointer as a thread it must still stop.
    QThread *worker = nullptr;
    QTimer showTimer;
    // Null until the delay has passed, so a quick operation ends without it. The label and bar
    // below belong to this dialog and are set together with it.
    QDialog *progress = nullptr;
    QLabel *progressLabel = nullptr;
    QProgressBar *progressBar = nullptr;
    // The last reported byte count, kept even while there is no progress dialog, so that one
    // opened late starts at the right value.
    qint64 done = 0;
    // Set by reject() during the work; operationFinished() then closes the dialog in place of
    // reporting a result.
    bool closeWhenStopped = false;
    QString encryptedFor;  // Recipients::encryptedFor of an encryption
};

// Builds the widgets, then sets the title and size for the action, and lastly calls
// directionChanged() and takes over a given input. That order matters: directionChanged() touches
// the key table, the format box and the labels, and takeInput() needs the kind of work settled to
// propose an output.
FileEncryptionDialog::FileEncryptionDialog(Crypto::GpgContext *ctx, QStringList checkedKeyIds,
                                           QWidget *parent, DialogAction action, const QString &inputPath)
    : QDialog(parent), action(action), context(ctx)
{
    auto *layout = new QVBoxLayout(this);

    decryptRadio = new QRadioButton(tr("&Decrypt"));
    encryptRadio = new QRadioButton(tr("&Encrypt"));
    signRadio = new QRadioButton(tr("&Sign"));
    verifyRadio = new QRadioButton(tr("&Verify"));
    // Decrypting is the default choice when the dialog offers the radios; work() also falls back
    // to it when no other radio is checked.
    decryptRadio->setChecked(true);
    decryptRadio->setObjectName("decryptRadio");
    encryptRadio->setObjectName("encryptRadio");
    signRadio->setObjectName("signRadio");
    verifyRadio->setObjectName("verifyRadio");
    const QList<QRadioButton *> radios{decryptRadio, encryptRadio, signRadio, verifyRadio};
    if (action == ActionChoose) {
        auto *actionBox = new QGroupBox(tr("Action"));
        auto *actionLayout = new QHBoxLayout(actionBox);
        for (QRadioButton *radio : radios)
            actionLayout->addWidget(radio);
        layout->addWidget(actionBox);
    } else {
        // Not shown; they only hold the direction's default.
        for (QRadioButton *radio : radios) {
            // Without a layout to adopt them, the radios need the dialog as their parent so that
            // they are deleted with it.
            radio->setParent(this);
            radio->hide();
        }
    }
    // The clicked signal comes from the user and not from setChecked(), so the default set above
    // doesn't call directionChanged() before the rest of the widgets exist.
    for (QRadioButton *radio : radios)
        connect(radio, &QRadioButton::clicked, this, &FileEncryptionDialog::directionChanged);

    auto *fileBox = new QGroupBox(tr("File"));
    auto *grid = new QGridLayout(fileBox);
    inputPathEdit = new QLineEdit;
    outputPathEdit = new QLineEdit;
    inputPathEdit->setObjectName("inputPathEdit");
    outputPathEdit->setObjectName("outputPathEdit");
    // Wide enough for a path of pathCharacters characters: a line edit's own width hint is
    // 17 "x" plus its frame and margins, so those come on top of the characters' width.
    for (QLineEdit *edit : {inputPathEdit, outputPathEdit}) {
        const QFontMetrics metrics = edit->fontMetrics();
        // The wider of the average character and "x" is used, so the field isn't too narrow in a
        // font where one of them is small.
        const int character = std::max(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('x')));
        const int frame = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
        // Example: with "x" 8 pixels wide, an average of 7 and a width hint of 150, the frame is
        // 150 - 17 * 8 = 14 and the minimum width 60 * 8 + 14 = 494. A negative difference counts
        // as no frame.
        edit->setMinimumWidth(pathCharacters * character + std::max(frame, 0));
    }
    inputLabel = new QLabel(tr("Input"));
    inputLabel->setObjectName("inputLabel");
    outputLabel = new QLabel(tr("Output"));
    outputLabel->setObjectName("outputLabel");
    inputLabel->setBuddy(inputPathEdit);
    outputLabel->setBuddy(outputPathEdit);
    auto *inputButton = new QPushButton("...");
    auto *outputButton = new QPushButton("...");
    inputButton->setObjectName("inputButton");
    outputButton->setObjectName("outputButton");
    // Push buttons in a dialog are auto-default unless told otherwise, and Return in a path field
    // could then open a file chooser instead of pressing OK.
    inputButton->setAutoDefault(false);
    outputButton->setAutoDefault(false);
    connect(inputButton, &QPushButton::clicked, this, &FileEncryptionDialog::selectInputFile);
    // A typed input gets its output proposed as a chosen one does; a verification's pair is
    // found only for a chosen file, so that typing never changes the field under the cursor.
    connect(inputPathEdit, &QLineEdit::editingFinished, this, [this] {
        if (work() != Work::Verify && !inputPathEdit->text().isEmpty())
            takeInput(inputPathEdit->text());
    });
    connect(outputButton, &QPushButton::clicked, this, &FileEncryptionDialog::selectOutputFile);
    grid->addWidget(inputLabel, 0, 0);
    grid->addWidget(inputPathEdit, 0, 1);
    grid->addWidget(inputButton, 0, 2);
    grid->addWidget(outputLabel, 1, 0);
    grid->addWidget(outputPathEdit, 1, 1);
    grid->addWidget(outputButton, 1, 2);
    unpackCheck = new QCheckBox(tr("&Unpack the archive into a folder"));
    unpackCheck->setObjectName("unpackCheck");
    // Checked before its signal is connected, so unpackToggled() doesn't run here. It starts
    // hidden, and inputChanged() shows it when the input is a folder's archive to decrypt.
    unpackCheck->setChecked(true);
    unpackCheck->hide();
    grid->addWidget(unpackCheck, 2, 1, 1, 2);
    connect(unpackCheck, &QCheckBox::toggled, this, &FileEncryptionDialog::unpackToggled);
    connect(inputPathEdit, &QLineEdit::textChanged, this, &FileEncryptionDialog::inputChanged);
    layout->addWidget(fileBox);

    passphraseBox = new QCheckBox(tr("&Passphrase"));
    passphraseBox->setObjectName("passphraseBox");
    passphraseBox->setToolTip(tr("Encrypt with a passphrase too, asked for at OK: whoever knows it can "
                                 "decrypt the file, with or without a key checked below"));
    passphraseBox->hide();
    layout->addWidget(passphraseBox);
    // Shown for encrypting and signing; the radios' texts name the extension of the work.
    formatBox = new QGroupBox(tr("Format"));
    formatBox->setObjectName("formatBox");
    binaryRadio = new QRadioButton;
    armorRadio = new QRadioButton(tr("&Text (.asc)"));
    alsoSignCheck = new QCheckBox(tr("&Also sign"));
    binaryRadio->setObjectName("binaryRadio");
    armorRadio->setObjectName("armorRadio");
    alsoSignCheck->setObjectName("alsoSignCheck");
    // Has to stay ahead of the connection below: its slot calls directionChanged(), which uses the
    // key table, and that is created further down.
    binaryRadio->setChecked(true);
    armorRadio->setToolTip(tr("ASCII-armoured text: a third larger, but it can be pasted into a mail "
                              "or a web form"));
    alsoSignCheck->setToolTip(tr("Signs the file as well, with your own keys checked below, so that "
                                 "the recipients can see that it comes from you"));
    auto *formatLayout = new QHBoxLayout(formatBox);
    formatLayout->addWidget(binaryRadio);
    formatLayout->addWidget(armorRadio);
    formatLayout->addStretch();
    formatLayout->addWidget(alsoSignCheck);
    // Switching the format makes both radios emit toggled, one going off and one going on;
    // reacting to the one going on runs directionChanged() once per change.
    for (QRadioButton *radio : {binaryRadio, armorRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                directionChanged();
        });
    layout->addWidget(formatBox);

    keyTable = new KeyList(ctx, this);
    keyTable->setObjectName("keyTable");
    keyTable->hide();
    keyTable->setColumnWidth(2, 150);
    keyTable->setColumnWidth(3, 150);
    keyTable->setColumnsSetting(Settings::keyListHiddenColumnsFiles);
    keyTable->setGroupsShown(true);
    keyTable->setChecked(checkedKeyIds);
    layout->addWidget(keyTable);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &FileEncryptionDialog::executeAction);
    // Goes to this class's own reject(), which during an operation stops the work first instead of
    // closing at once.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &FileEncryptionDialog::reject);
    layout->addWidget(buttonBox);
    layout->addStretch();

    switch (action) {
    case ActionEncrypt:
        setWindowTitle(tr("Encrypt File"));
        resize(500, 460);  // the format row and several keys of the table in view
        break;
    case ActionDecrypt:
        setWindowTitle(tr("Decrypt File"));
        break;
    case ActionChoose:
        setWindowTitle(tr("Encrypt / Decrypt File"));
        resize(500, 200);
        break;
    case ActionSign:
        setWindowTitle(tr("Sign File"));
        resize(500, 460);
        break;
    case ActionVerify:
        setWindowTitle(tr("Verify File"));
        break;
    case ActionEncryptFolder:
        setWindowTitle(tr("Encrypt Folder"));
        resize(500, 300);
        break;
    }
    setModal(true);
    // Brings the key list, the format row and the labels in line with the action before the dialog
    // is shown.
    directionChanged();
    if (!inputPath.isEmpty())
        takeInput(inputPath);
}

// Defined here, where Running is a complete type, as deleting it through a unique_ptr requires.
// Destroying the dialog during an operation cancels the job and waits for its thread.
FileEncryptionDialog::~FileEncryptionDialog() = default;

// Derives the output name from the input name alone, without looking at the disk. For "a.txt",
// encrypting gives "a.txt.asc" or "a.txt.gpg" and signing "a.txt.asc" or "a.txt.sig". Decrypting
// drops a known extension whatever its case, so "a.txt.GPG" gives "a.txt", and otherwise appends
// ".out".
QString FileEncryptionDialog::proposedOutputPath(const QString &inputPath, Work work, bool armor)
{
    switch (work) {
    case Work::Encrypt:
        return inputPath + (armor ? ".asc" : ".gpg");
    case Work::Sign:
        return inputPath + (armor ? ".asc" : ".sig");
    case Work::Verify:
        return inputPath;
    case Work::EncryptFolder:
        return FolderCryptJob::proposedArchive(inputPath);
    case Work::Decrypt:
        break;
    }
    // A file named only ".gpg" keeps its name and gets ".out", like any other.
    const QString name = QFileInfo(inputPath).fileName();
    // The extensions are all four characters long, which the length test and chopped(4) depend on;
    // one of another length would need its own count.
    for (const char *extension : {".gpg", ".pgp", ".asc"})
        if (name.size() > 4 && name.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return inputPath.chopped(4);
    return inputPath + ".out";
}

// Takes effect at the next start of an operation, since executeAction() copies the value into that
// operation's timer.
void FileEncryptionDialog::setProgressDelay(int msecs) { progressDelayMsecs = msecs; }

// Finds the data file and its signature from whichever of the two was chosen. A signature lying
// next to the chosen file decides first, so with "a.asc" and "a.asc.sig" on disk, choosing "a.asc"
// makes it the data. Failing that, the name decides: "a.tar.sig" is taken as the signature of
// "a.tar", whether or not that exists.
FileEncryptionDialog::SignedFiles FileEncryptionDialog::signedFiles(const QString &chosen)
{
    const QStringList extensions{".sig", ".asc"};
    for (const QString &extension : extensions)
        if (QFileInfo(chosen + extension).isFile())
            return {chosen, chosen + extension};
    const QString name = QFileInfo(chosen).fileName();
    for (const QString &extension : extensions)
        if (name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
            return {chosen.chopped(extension.size()), chosen};
    // Neither rule matched, so the pair names a ".sig" that was not found; opening the job then
    // reports the file it cannot read.
    return {chosen, chosen + extensions.first()};
}

// The one place that decides what OK will do. A dialog opened for a fixed action ignores the
// radios; they count when the user was given the choice.
FileEncryptionDialog::Work FileEncryptionDialog::work() const
{
    switch (action) {
    case ActionEncrypt:
        return Work::Encrypt;
    case ActionDecrypt:
        return Work::Decrypt;
    case ActionSign:
        return Work::Sign;
    case ActionVerify:
        return Work::Verify;
    case ActionEncryptFolder:
        return Work::EncryptFolder;
    case ActionChoose:
        break;
    }
    if (encryptRadio->isChecked())
        return Work::Encrypt;
    if (signRadio->isChecked())
        return Work::Sign;
    if (verifyRadio->isChecked())
        return Work::Verify;
    return Work::Decrypt;
}

bool FileEncryptionDialog::armored() const { return armorRadio->isChecked(); }

// The check box alone says little, because it is on by default even while hidden; it takes effect
// when decrypting an input that is a folder's archive.
bool FileEncryptionDialog::unpacking() const
{
    return work() == Work::Decrypt && unpackCheck->isChecked() && FolderCryptJob::isFolderArchive(inputPathEdit->text());
}

// unpacking() looks at the input field and not at the parameter, so callers must have put the path
// into the field first.
QString FileEncryptionDialog::proposalFor(const QString &input) const
{
    if (unpacking())
        return FolderCryptJob::proposedFolder(input);
    return proposedOutputPath(input, work(), armored());
}

// Runs after a change of the work or the format, and once from the constructor. It shows the parts
// that belong to the work and renames a proposed output to match.
void FileEncryptionDialog::directionChanged()
{
    const Work now = work();
    const bool writesOpenPgp = now == Work::Encrypt || now == Work::Sign;
    if (writesOpenPgp || now == Work::EncryptFolder)
        showKeyList();
    else
        hideKeyList();
    passphraseBox->setVisible(now == Work::Encrypt);
    formatBox->setVisible(writesOpenPgp);
    binaryRadio->setText(now == Work::Sign ? tr("&Binary (.sig)") : tr("&Binary (.gpg)"));
    binaryRadio->setToolTip(now == Work::Sign ? tr("A binary signature file, as gpg writes it")
                                              : tr("A binary file, as gpg writes it: the smallest"));
    alsoSignCheck->setVisible(now == Work::Encrypt);
    // An output the user did not change follows the choice; a typed or chosen one stays.
    const QString input = inputPathEdit->text();
    // The test for an empty proposal is needed because an empty output field would otherwise equal
    // it and be filled in. Example: with "a.txt" as input and the untouched proposal "a.txt.gpg",
    // switching to text makes it "a.txt.asc". Verifying is left out, as the second field then
    // names a signature to read.
    if (now != Work::Verify && !input.isEmpty() && !proposedOutput.isEmpty()
        && outputPathEdit->text() == proposedOutput) {
        proposedOutput = proposalFor(input);
        outputPathEdit->setText(proposedOutput);
    }
    inputChanged();
}

// Runs at every change of the input text, so it adjusts labels and the check box and leaves the
// output field alone while the user types.
void FileEncryptionDialog::inputChanged()
{
    const Work now = work();
    unpackCheck->setVisible(now == Work::Decrypt && FolderCryptJob::isFolderArchive(inputPathEdit->text()));
    inputLabel->setText(now == Work::EncryptFolder ? tr("Folder") : tr("Input"));
    outputLabel->setText(now == Work::Verify ? tr("Signature") : unpacking() ? tr("Folder") : tr("Output"));
}

void FileEncryptionDialog::unpackToggled()
{
    // The proposal follows the choice; a name the user wrote stays.
    const QString input = inputPathEdit->text();
    const QString folder = FolderCryptJob::proposedFolder(input);
    const QString file = proposedOutputPath(input, Work::Decrypt);
    // The box already has its new state here, so the field is compared with the proposal of the
    // state just left. For "docs.tar.gpg", ticking the box replaces the file name "docs.tar" by
    // the proposed folder, and unticking does the reverse.
    if (outputPathEdit->text() == (unpackCheck->isChecked() ? file : folder)) {
        proposedOutput = unpackCheck->isChecked() ? folder : file;
        outputPathEdit->setText(proposedOutput);
    }
    inputChanged();
}

// Takes an input that was chosen, typed or given to the constructor, and fills the second field to
// go with it.
void FileEncryptionDialog::takeInput(const QString &path)
{
    // Comes before any proposal, because proposalFor() reads the field to tell whether the input
    // will be unpacked.
    inputPathEdit->setText(path);
    if (path.isEmpty())
        return;
    switch (work()) {
    case Work::Verify: {
        // The two belong together: a newly chosen file brings its own signature.
        const SignedFiles files = signedFiles(path);
        // The chosen path may have been the signature itself; the input field then changes to the
        // data file it belongs to.
        inputPathEdit->setText(files.data);
        outputPathEdit->setText(files.signature);
        break;
    }
    case Work::Sign:
    case Work::Encrypt:
    case Work::Decrypt:
    case Work::EncryptFolder:
        // A proposal for an earlier input gives way; anything else the user put there stays.
        if (outputPathEdit->text().isEmpty() || outputPathEdit->text() == proposedOutput) {
            proposedOutput = proposalFor(path);
            outputPathEdit->setText(proposedOutput);
        }
        break;
    }
}

void FileEncryptionDialog::selectInputFile()
{
    const QString current = inputPathEdit->text();
    // The chooser starts in the folder of the current input; with no input yet, an empty string
    // leaves the starting folder to Qt.
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (work() == Work::EncryptFolder)
        takeInput(QFileDialog::getExistingDirectory(this, tr("Open Folder"), folder));
    else
        takeInput(QFileDialog::getOpenFileName(this, tr("Open File"), folder));
}

// For a verification the second field is a file to read, so an existing one is picked; otherwise
// it is a name to write to.
void FileEncryptionDialog::selectOutputFile()
{
    const QString current = outputPathEdit->text();
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (work() == Work::Verify) {
        outputPathEdit->setText(QFileDialog::getOpenFileName(this, tr("Open Signature"), folder));
        return;
    }
    // The overwrite question comes when the output is ready, not here.
    outputPathEdit->setText(QFileDialog::getSaveFileName(this, unpacking() ? tr("Save Folder") : tr("Save File"),
                                                         folder, QString(), nullptr,
                                                         QFileDialog::DontConfirmOverwrite));
}

void FileEncryptionDialog::showKeyList() { keyTable->show(); }

void FileEncryptionDialog::hideKeyList() { keyTable->hide(); }

// Collects the choices, opens the job, asks the questions and starts the worker, in that order. An
// early return destroys the prepared job with its uncommitted output, so the target stays as it
// was and the dialog remains open for another try.
void FileEncryptionDialog::executeAction()
{
    // One operation at a time: running holds a single one, and its slots take every signal as
    // coming from that one.
    if (running)
        return;
    FileCryptJob::Direction direction = FileCryptJob::Direction::Decrypt;
    QStringList keyIds;
    QString encryptedFor;
    switch (work()) {
    case Work::Encrypt:
    case Work::EncryptFolder: {
        direction = FileCryptJob::Direction::Encrypt;
        const Recipients::Choice choice = Recipients::chosen(keyTable, context->keys(), QSettings());
        // Declining this question ends the attempt before a job exists.
        if (!Recipients::confirmHidden(this, choice, context->keys()))
            return;
        keyIds = choice.keyIds;
        encryptedFor = Recipients::encryptedFor(choice, context->keys());
        break;
    }
    case Work::Decrypt:
        break;
    case Work::Sign:
        direction = FileCryptJob::Direction::Sign;
        keyIds = keyTable->getPrivateChecked();
        break;
    case Work::Verify:
        direction = FileCryptJob::Direction::Verify;
        // A typed file gets no signature proposed while typing, so the pair is looked up now. This
        // may change both fields, which is why they are read only after the switch.
        if (outputPathEdit->text().isEmpty() && !inputPathEdit->text().isEmpty())
            takeInput(inputPathEdit->text());
        break;
    }
    const QString input = inputPathEdit->text();
    const QString output = outputPathEdit->text();
    // The check box is hidden for other work but keeps its state, so the kind of work has to be
    // tested as well.
    const bool withPassphrase = work() == Work::Encrypt && passphraseBox->isChecked();
    std::unique_ptr<Running> operation;
    if (work() == Work::EncryptFolder) {
        operation = std::make_unique<Running>(
            std::make_unique<FolderCryptJob>(FolderCryptJob::Direction::Encrypt, input, output, keyIds));
    } else if (unpacking()) {
        operation = std::make_unique<Running>(
            std::make_unique<FolderCryptJob>(FolderCryptJob::Direction::Decrypt, input, output));
    } else {
        auto job = std::make_unique<FileCryptJob>(direction, input, output, keyIds);
        job->setSymmetric(withPassphrase);
        if (direction == FileCryptJob::Direction::Encrypt || direction == FileCryptJob::Direction::Sign)
            job->setArmor(armored());
        // Without checked secret keys the list is empty, and open() then refuses the job instead
        // of encrypting unsigned.
        if (direction == FileCryptJob::Direction::Encrypt && alsoSignCheck->isChecked())
            job->setSigners(keyTable->getPrivateChecked());
        operation = std::make_unique<Running>(std::move(job));
    }
    if (withPassphrase)
        encryptedFor = encryptedFor.isEmpty() ? tr("Encrypted with a passphrase.")
                                              : encryptedFor + ' ' + tr("Also encrypted with a passphrase.");
    operation->encryptedFor = encryptedFor;
    // Opened before the questions, so an unreadable input or an unwritable folder is reported
    // before the user is asked about overwriting or a passphrase.
    const FileCryptJob::Result opened = operation->open();
    if (opened.status != FileCryptJob::Status::Done) {
        showFailure(this, opened);
        return;
    }
    // Asked before the work and its passphrase, about whatever stands at the name now, a link
    // too (never followed).
    if (direction != FileCryptJob::Direction::Verify && !operation->makesFolder()) {
        // What the user agreed to is kept, so operationFinished() can tell whether something else
        // has come to stand at the name during the work. A verification writes nothing, and an
        // unpacked folder doesn't replace anything.
        operation->agreed = OutputTarget::judge(operation->outputPath());
        if (!operation->agreed.confirm(this, tr("File")))
            return;  // the prepared output goes with the job
    }

    // The engine asks on the worker thread; the question comes up on the GUI thread, through
    // the program's context and its passphrase cache. The progress dialog waits meanwhile.
    operation->setPassphraseHandler(
        [this](const char *uidHint, const char *info, int prevWasBad, int fd) -> gpgme_error_t {
            // Starts as cancelled, so the engine gets a refusal if the question could not be put.
            gpgme_error_t err = gpgme_error(GPG_ERR_CANCELED);
            // The blocking call keeps the worker waiting until the answer is written, so the
            // pointers, the descriptor and the locals captured by reference stay valid. It must
            // come from another thread than the GUI's, or it would wait for itself.
            QMetaObject::invokeMethod(
                this,
                [&] {
                    // The timer is restarted only if it was still running, and then with the full
                    // delay: time spent on the question doesn't count as work, and a progress
                    // dialog already open isn't asked for twice.
                    const bool waiting = running->showTimer.isActive();
                    running->showTimer.stop();
                    err = context->passphrases().answerOnFd(uidHint, info, prevWasBad, fd);
                    if (waiting)
                        running->showTimer.start();
                },
                Qt::BlockingQueuedConnection);
            return err;
        });
    if (withPassphrase) {
        // Asked for before the work starts; the engine's question for it is answered with it.
        NewPassphraseDialog ask(NewPassphraseDialog::Protects::File, this);
        if (ask.exec() != QDialog::Accepted)
            return;
        operation->passphrase.setBytes(ask.passphrase().data(), ask.passphrase().size());
        // Points into the Running object on the heap, which stays where it is when the unique_ptr
        // is moved to the member below.
        const SecretBytes *own = &operation->passphrase;
        operation->setPassphraseHandler([own](const char *, const char *, int, int fd) -> gpgme_error_t {
            // gpgme_io_writen() returns 0 once everything is written; otherwise errno holds the
            // reason and is passed to the engine as its error. The line feed ends the passphrase.
            if (gpgme_io_writen(fd, own->data(), own->size()) != 0 || gpgme_io_writen(fd, "\n", 1) != 0)
                return gpgme_error_from_errno(errno);
            return GPG_ERR_NO_ERROR;
        });
    }
    if (operation->folder)
        connect(operation->folder.get(), &FolderCryptJob::progress, this, &FileEncryptionDialog::updateProgress);
    else
        connect(operation->file.get(), &FileCryptJob::progress, this, &FileEncryptionDialog::updateProgress);

    // A plain pointer is kept because the unique_ptr is moved away before the thread starts.
    Running *r = operation.get();
    r->worker = QThread::create([r] { r->result = r->run(); });
    // The signal is emitted on the worker thread and the dialog lives on the GUI thread, so the
    // slot is queued there and reads the result after run() has returned.
    connect(r->worker, &QThread::finished, this, &FileEncryptionDialog::operationFinished);
    r->showTimer.setSingleShot(true);
    r->showTimer.setInterval(progressDelayMsecs);
    connect(&r->showTimer, &QTimer::timeout, this, &FileEncryptionDialog::showProgress);
    // Must happen before the worker starts, as the passphrase question and the progress slot reach
    // the operation through this member.
    running = std::move(operation);
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    r->showTimer.start();
    r->worker->start();
}

// Called by the timer once the work has taken longer than the delay. It does nothing if the
// operation is over or has its dialog already.
void FileEncryptionDialog::showProgress()
{
    if (!running || running->progress)
        return;
    auto *progress = new QDialog(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progress->setObjectName("progressDialog");
    progress->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(progress);
    running->progressLabel = new QLabel;
    running->progressBar = new QProgressBar;
    running->progressBar->setRange(0, progressSteps);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    layout->addWidget(running->progressLabel);
    layout->addWidget(running->progressBar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, progress, &QDialog::reject);
    // Cancel, Escape and the close button all stop the operation.
    connect(progress, &QDialog::rejected, this, [this] {
        if (running)
            running->cancel();
    });
    // Set before updateProgress(), which returns early without a dialog and would leave the new
    // label and bar unfilled.
    running->progress = progress;
    updateProgress(running->done, running->inputSize());
    progress->setWindowTitle(progressTitle());
    progress->resize(400, progress->sizeHint().height());
    progress->show();
}

// A folder job is named by its own state; for a file job the dialog's kind of work decides.
QString FileEncryptionDialog::progressTitle() const
{
    if (running && running->unpacking())
        return tr("Unpacking Folder");
    if (running && running->folder)
        return running->direction() == FileCryptJob::Direction::Encrypt ? tr("Encrypting Folder")
                                                                         : tr("Decrypting Folder");
    switch (work()) {
    case Work::Encrypt:
    case Work::EncryptFolder:
        return tr("Encrypting File");
    case Work::Sign:
        return tr("Signing File");
    case Work::Verify:
        return tr("Verifying File");
    case Work::Decrypt:
        break;
    }
    return tr("Decrypting File");
}

// Receives the job's progress signals on the GUI thread. The count is stored first, so it is not
// lost while the dialog is still waiting for its delay.
void FileEncryptionDialog::updateProgress(qint64 done, qint64 total)
{
    if (!running)
        return;
    running->done = done;
    if (!running->progress)
        return;
    // The dialog may have been opened while the archive was still being decrypted, so the title is
    // brought up to date while the job unpacks.
    if (running->unpacking())
        running->progress->setWindowTitle(progressTitle());
    const QLocale locale;
    // The three values go into one arg() call, which replaces the markers in a single pass;
    // chained calls would also replace a "%2" that is part of the file's name.
    running->progressLabel->setText(tr("%1\n%2 of %3")
                                        .arg(QFileInfo(running->inputPath()).fileName(),
                                             locale.formattedDataSize(done),
                                             locale.formattedDataSize(total)));
    // Example: 3 MiB of 12 MiB gives 3 * 1000 / 12 = 250 of 1000 steps. A total of zero shows a
    // full bar and avoids the division.
    running->progressBar->setValue(total > 0 ? int(done * progressSteps / total) : progressSteps);
}

// Takes every operation to its end, whether done, failed or cancelled: first the thread and the
// progress dialog are put away, then the result is judged.
void FileEncryptionDialog::operationFinished()
{
    // Moved out of the member first, because the boxes below run their own event loops; slots
    // called meanwhile then find no operation, and reject() closes the dialog normally.
    std::unique_ptr<Running> finished = std::move(running);
    // The finished signal comes just before the thread has really ended, and a QThread must not be
    // deleted while it still runs. The pointer is then cleared so that the destructor doesn't stop
    // and delete it again.
    finished->worker->wait();
    delete finished->worker;
    finished->worker = nullptr;
    finished->showTimer.stop();
    if (finished->progress) {
        finished->progress->hide();
        finished->progress->deleteLater();
    }
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);

    const FileCryptJob::Result &result = finished->result;
    const FileCryptJob::Direction direction = finished->direction();
    // Concerns work that uses a secret key. The cached passphrases go when the settings say not to
    // remember them, and also when the engine rejected one, so that the same wrong answer isn't
    // given at the next try.
    if ((direction == FileCryptJob::Direction::Decrypt || finished->signs())
        && (!Settings::rememberPassword.read(QSettings())
            || gpg_err_code(result.error) == GPG_ERR_BAD_PASSPHRASE))
        context->clearPasswordCache();

    // The user asked to close during the work, so even a finished output is dropped uncommitted.
    // The base class is called directly because the stopping is already done.
    if (finished->closeWhenStopped) {
        QDialog::reject();
        return;
    }
    // A cancel needs no message; the dialog stays open with its fields as they were.
    if (result.status == FileCryptJob::Status::Cancelled)
        return;
    if (result.status == FileCryptJob::Status::Failed) {
        showFailure(this, result);
        return;
    }

    const QString outputPath = finished->outputPath();
    if (direction == FileCryptJob::Direction::Verify) {
        const QString inputPath = finished->inputPath();
        // A copy, because result refers into the operation that the next line destroys.
        const Verification verification = result.verification;
        finished.reset();
        showVerified(context, tr("Verification Result"),
                     tr("File: %1\nSignature: %2").arg(inputPath, outputPath), verification);
        accept();
        return;
    }
    // Asked again only when something else stands at the name than what the user agreed to
    // replace before the work. A folder is unpacked only where nothing stands.
    const OutputTarget now = OutputTarget::judge(outputPath);
    // Example: nothing stood at the name at the start, and a file was put there during the work;
    // the kinds differ, so the user is asked before it is replaced. The same target as before
    // gives the same kind and question and passes without a second box.
    if (!finished->makesFolder()
        && (now.kind() != finished->agreed.kind() || now.question() != finished->agreed.question())
        && !now.confirm(this, tr("File")))
        return;  // the finished output goes with the job
    QString error;
    // Until this call the target is untouched. If it fails, the reason is shown and the dialog
    // stays open, so another output can be chosen.
    if (!finished->commit(&error)) {
        if (finished->makesFolder())
            QMessageBox::warning(this, tr("Folder"), tr("Cannot write folder %1:\n%2.").arg(outputPath, error));
        else
            QMessageBox::warning(this, tr("File"), tr("Cannot write file %1:\n%2.").arg(outputPath, error));
        return;
    }
    // Copied before the operation is released below, as result would then refer to a destroyed
    // object.
    const Verification verification = result.verification;
    mEncryptedFor = finished->encryptedFor;
    finished.reset();
    // Signatures come with a decrypted input that was signed; an encryption or a signing, and a
    // decryption of unsigned data, end in the plain box.
    if (!verification.signatures().isEmpty()) {
        showVerified(context, "Done", "Output saved to " + outputPath, verification);
    } else {
        // Whom an encrypted file is for, under where it went.
        const QString done = "Output saved to " + outputPath;
        QMessageBox box(QMessageBox::Information, "Done",
                        mEncryptedFor.isEmpty() ? done : done + "\n\n" + mEncryptedFor, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
    accept();
}

// During an operation this only requests the stop and notes the wish to close. The dialog closes
// from operationFinished() once the worker has ended, so the GUI isn't blocked waiting for it.
void FileEncryptionDialog::reject()
{
    if (running) {
        running->closeWhenStopped = true;
        running->cancel();
        return;
    }
    QDialog::reject();
}
