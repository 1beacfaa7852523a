// What the insurance pack holds, read back as the insurer's programs read it: photo files and
// their names, the manifest, rooms in the Location tree's order, the PDF's text and layout, the
// web page in a browser. And what it never does: follow a planted link or copy a non-picture.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "../support/toolrun.h"
#include "../support/writefailures.h"
#include "insurancepack/packcomposer.h"
#include "store/datafile.h"
#include "store/recordstore.h"

using namespace Qt::StringLiterals;

namespace {

QString tool()
{
    return QStringLiteral(LARKSPUR_TOOL_PATH);
}

ToolRun runIn(const QString &dir, const QString &program, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool writeJpeg(const QString &path, int seed, QSize size = QSize(64, 48))
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator rng { quint32(seed) };
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(int(rng.bounded(256)), x * 4 % 256, y * 4 % 256));
    return img.save(path, "JPEG", 90);
}

bool writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString sha256(const QString &path)
{
    // A name with a line break is listed with a backslash before the sum.
    QString sum = runProgram(u"sha256sum"_s, { u"--"_s, path }).outText().section(u' ', 0, 0);
    return sum.startsWith(u'\\') ? sum.mid(1) : sum;
}

QStringList entriesOf(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

QString pdfText(const QString &pdf, const QStringList &extra = {})
{
    return runProgram(u"pdftotext"_s, extra + QStringList { pdf, u"-"_s }).outText();
}

int pdfPages(const QString &pdf)
{
    const auto m = QRegularExpression(u"Pages:\\s+(\\d+)"_s)
                       .match(runProgram(u"pdfinfo"_s, { pdf }).outText());
    return m.captured(1).toInt();
}

ToolRun python(const QString &script, const QStringList &args)
{
    return runProgram(u"python3"_s, QStringList { u"-c"_s, script } + args);
}

} // namespace

class TestPackContents : public QObject
{
    Q_OBJECT

private slots:
    void plantedLinkIsNeverFollowed_data();
    void plantedLinkIsNeverFollowed();
    void photoFilesAndNames();
    void onlyPicturesAreCopied_data();
    void onlyPicturesAreCopied();
    void roomsFollowTheTree();
    void groupByAnyDescription();
    void pdfTextIsTheTextTyped();
    void pdfLayout();
    void recordBlocksStayTogether();
    void summaryWordsStayWhole();
    void webPageInABrowser();
    void nothingToPack_data();
    void nothingToPack();
    void fullDiskGivesTheReason();

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Writes a catalogue of `records` (and the Location tree when given) and packs it.
    ToolRun pack(const QString &name, const QList<ItemRecord> &records,
        const QStringList &extra = {}, const QString &locationTree = {})
    {
        RecordStore store;
        store.captions.description[8] = u"Location"_s;
        if (!locationTree.isEmpty()) {
            const TreeBuildResult tree = buildCategoryTree(locationTree);
            store.setCategoryTree(8, tree.tree);
        }
        for (const ItemRecord &r : records)
            store.append(r);
        const QString db = path(name + u".dat"_s);
        if (!DataFile::writeDatabase(db, store).ok)
            return {};
        return runProgram(tool(), QStringList { u"insurance-pack"_s, db, path(name) } + extra);
    }
};

void TestPackContents::plantedLinkIsNeverFollowed_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("pack made") << false;
    QTest::newRow("pack failed") << true;
}

// A link planted where the pack once kept its work folder, and one at the pack's own name's
// neighbours: nothing behind them is touched, and they stay.
void TestPackContents::plantedLinkIsNeverFollowed()
{
    QFETCH(bool, fails);
    QTemporaryDir dir;
    const QString important = dir.filePath(u"important"_s);
    QVERIFY(QDir().mkpath(important));
    QVERIFY(writeText(important + u"/tax return.txt"_s, "keep me"));
    QVERIFY(QDir().mkpath(dir.filePath(u"shared"_s)));
    QVERIFY(QFile::link(important, dir.filePath(u"shared/.pack.part"_s)));
    ItemRecord r;
    r.setName(u"Clock"_s);
    r.setDetail(1, u"$10.00"_s);
    RecordStore store;
    store.append(r);
    const QString db = dir.filePath(u"house.dat"_s);
    QVERIFY(DataFile::writeDatabase(db, store).ok);
    const QStringList before = entriesOf(dir.path());
    ToolRun run;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (fails)
            limit = std::make_unique<FileSizeLimit>(2000);
        run = runProgram(tool(), { u"insurance-pack"_s, db, dir.filePath(u"shared/pack"_s) });
    }
    QCOMPARE(run.exitCode, fails ? 1 : 0);
    QCOMPARE(QFileInfo(important + u"/tax return.txt"_s).size(), 7);
    QVERIFY(QFileInfo(dir.filePath(u"shared/.pack.part"_s)).isSymLink());
    QStringList after = entriesOf(dir.path());
    after.removeIf([](const QString &e) { return e.startsWith(u"shared/pack"_s); });
    QCOMPARE(after, before);
}

// Photos of one name in three folders, one photo shown by two records, and names that mean
// something to a URL, to sha256sum or to the catalogue's file format: each file is copied once
// under a name of its own, the manifest lists exactly the files in the pack, and every link
// (the web page's, the catalogue's) leads to the right bytes.
void TestPackContents::photoFilesAndNames()
{
    QVERIFY(QDir().mkpath(path(u"p/a"_s)) && QDir().mkpath(path(u"p/b"_s))
        && QDir().mkpath(path(u"p/c"_s)));
    const QStringList files { u"p/a/x.jpg"_s, u"p/b/x.jpg"_s, u"p/c/x-2.jpg"_s, u"p/box #3.jpg"_s,
        u"p/what?.jpg"_s, u"p/line\nbreak.jpg"_s, u"p/back\\slash.jpg"_s, u"p/Café crème.jpg"_s,
        u"p/X.JPG"_s };
    QList<ItemRecord> records;
    for (int i = 0; i < files.size(); ++i) {
        QVERIFY(writeJpeg(path(files[i]), i));
        ItemRecord r;
        r.setName(u"Thing %1"_s.arg(i));
        r.setPicture(1, { path(files[i]), u"Photo %1"_s.arg(i), false });
        records << r;
    }
    // The first photo again, in a record of its own and in a second slot.
    ItemRecord again;
    again.setName(u"Thing again"_s);
    again.setPicture(1, { path(files[0]), u"Again"_s, false });
    again.setPicture(3, { path(u"p/a/../a/x.jpg"_s), u"Again, by another path"_s, false });
    records << again;
    const ToolRun run = pack(u"names"_s, records);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString out = path(u"names"_s);
    QVERIFY2(
        run.outText().contains(u"10 records, 9 photos included, 0 missing"_s), run.out.constData());

    QCOMPARE(QDir(out + u"/photos"_s).entryList(QDir::Files | QDir::Hidden).size(), 9);
    const ToolRun check
        = runIn(out, u"sha256sum"_s, { u"-c"_s, u"--strict"_s, u"manifest.sha256"_s });
    QVERIFY2(check.exitCode == 0, qPrintable(check.outText() + check.errText()));
    // One manifest line per file in the folder: nothing left out, nothing hidden left behind.
    QStringList listed;
    QFile manifest(out + u"/manifest.sha256"_s);
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    for (const QByteArray &line : manifest.readAll().split('\n'))
        if (!line.isEmpty())
            listed << QString::fromUtf8(line.mid(66));
    listed << u"manifest.sha256"_s << u"photos"_s;
    listed.sort();
    QCOMPARE(entriesOf(out), listed);

    // Each record's picture on the web page, as a browser resolves the link, is its own photo.
    const ToolRun links = python(
        u"import html.parser,sys,urllib.parse,hashlib,os\n"
        "class P(html.parser.HTMLParser):\n"
        "  def handle_starttag(self,tag,a):\n"
        "    a=dict(a)\n"
        "    if tag=='img':\n"
        "      "
        "f=os.path.join(sys.argv[2],urllib.parse.unquote(urllib.parse.urlsplit(a['src']).path))\n"
        "      print(a['alt'],hashlib.sha256(open(f,'rb').read()).hexdigest())\n"
        "P().feed(open(sys.argv[1],encoding='utf-8').read())\n"_s,
        { out + u"/inventory.html"_s, out });
    QVERIFY2(links.exitCode == 0, links.err.constData());
    QStringList expected;
    for (int i = 0; i < files.size(); ++i)
        expected << u"Photo %1 %2"_s.arg(i).arg(sha256(path(files[i])));
    expected << u"Again %1"_s.arg(sha256(path(files[0])))
             << u"Again, by another path %1"_s.arg(sha256(path(files[0])));
    QCOMPARE(links.outText().trimmed().split(u'\n'), expected);

    // The pack's catalogue names the copies relative to itself.
    RecordStore copy;
    QVERIFY(DataFile::readDatabase(out + u"/catalogue.dat"_s, copy, false).ok());
    QCOMPARE(copy.count(), records.size());
    for (int i = 0; i < copy.count(); ++i)
        for (int s = 1; s <= ItemRecord::PictureCount; ++s) {
            const QString stored = copy.at(i).pictureFile(s);
            if (stored.isEmpty())
                continue;
            QVERIFY2(stored.startsWith(u"photos/"_s), qPrintable(stored));
            QCOMPARE(sha256(out + u'/' + stored), sha256(records[i].pictureFile(s)));
        }
}

void TestPackContents::onlyPicturesAreCopied_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("photos"); // how the PDF shows them: the check is the same
    QTest::addColumn<QString>("reason");
    QTest::newRow("text named .jpg") << u"text"_s << u"none"_s << u"not a readable picture"_s;
    QTest::newRow("text, photos shown") << u"text"_s << u"full"_s << u"not a readable picture"_s;
    QTest::newRow("link to a text") << u"link"_s << u"small"_s << u"not a readable picture"_s;
    QTest::newRow("fifo") << u"fifo"_s << u"none"_s << u"not a regular file"_s;
    QTest::newRow("folder") << u"folder"_s << u"full"_s << u"not a regular file"_s;
    QTest::newRow("past the size limit") << u"huge"_s << u"none"_s << u"larger than 256 MB"_s;
    QTest::newRow("gone") << u"gone"_s << u"full"_s << u"Picture missing"_s;
}

// Only a regular file that decodes as a picture reaches photos/ and the manifest; the PDF says
// why another is not there, the counts say what is, and the copy of a private photo stays
// private.
void TestPackContents::onlyPicturesAreCopied()
{
    QFETCH(QString, kind);
    QFETCH(QString, photos);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString secret = dir.filePath(u"id_rsa"_s);
    QVERIFY(writeText(secret, "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n"));
    const QString bad = dir.filePath(u"bad.jpg"_s);
    if (kind == u"text"_s)
        QVERIFY(writeText(bad, "root:x:0:0:root:/root:/bin/bash\n"));
    else if (kind == u"link"_s)
        QVERIFY(QFile::link(secret, bad));
    else if (kind == u"fifo"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    else if (kind == u"folder"_s)
        QVERIFY(QDir().mkpath(bad));
    else if (kind == u"huge"_s) {
        QVERIFY(writeJpeg(bad, 1));
        QCOMPARE(::truncate(QFile::encodeName(bad).constData(), (qint64(256) << 20) + 1), 0);
    }
    const QString good = dir.filePath(u"good.jpg"_s);
    QVERIFY(writeJpeg(good, 2));
    QCOMPARE(::chmod(QFile::encodeName(good).constData(), 0600), 0);

    QList<ItemRecord> records(1);
    records[0].setName(u"Desk"_s);
    records[0].setPicture(1, { good, u"Good"_s, false });
    records[0].setPicture(2, { bad, u"Bad"_s, false });
    const QString name = u"only-"_s + kind + u'-' + photos;
    const ToolRun run = pack(name, records, { u"--photos"_s, photos });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.outText().contains(u"1 photos included, 1 missing"_s), run.out.constData());
    const QString out = path(name);
    QCOMPARE(
        QDir(out + u"/photos"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { u"good.jpg"_s });
    QFile manifest(out + u"/manifest.sha256"_s);
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    QCOMPARE(manifest.readAll().count("photos/"), 1);
    const QString text = pdfText(out + u"/inventory.pdf"_s);
    QVERIFY2(text.contains(reason), qPrintable(text));
    QVERIFY(text.contains(u"Photos included: 1, not included: 1"_s));
    QVERIFY(!text.contains(u"photos/bad.jpg"_s));
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(out + u"/photos/good.jpg"_s).constData(), &st), 0);
    QCOMPARE(st.st_mode & 077, 0u);
}

// Rooms in the tree's order with their places as sub-headings in the tree's order, a subtotal
// per room, values outside the tree after it, records without a Location last even when first
// in the catalogue.
void TestPackContents::roomsFollowTheTree()
{
    const QString tree = u"Kitchen\n\tDrawer\n\tCounter\nLiving Room\n\tCabinet\n\tShelf\n"
                         "Garage\n\tShelf\n\tWorkbench\n"_s;
    const QList<std::pair<QString, QString>> items {
        { u"Loose coin"_s, QString() },
        { u"Drill"_s, u"Shelf : Garage"_s },
        { u"Clock"_s, u"Shelf : Living Room"_s },
        { u"Sofa"_s, u"Living Room"_s },
        { u"Kettle"_s, u"Counter : Kitchen"_s },
        { u"Knives"_s, u"Drawer : Kitchen"_s },
        { u"Trunk"_s, u"Attic"_s },
        { u"Vase"_s, u"Cabinet : Living Room"_s },
        { u"Saw"_s, u"Workbench : Garage"_s },
    };
    QList<ItemRecord> records;
    for (int i = 0; i < items.size(); ++i) {
        ItemRecord r;
        r.setName(items[i].first);
        r.setDescription(8, items[i].second);
        r.setDetail(1, u"%1"_s.arg((i + 1) * 1000));
        records << r;
    }
    const ToolRun run = pack(u"rooms"_s, records, { u"--photos"_s, u"none"_s }, tree);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString out = path(u"rooms"_s);

    // The CSV's rows in the pack's order, read by Python.
    const ToolRun csv = python(
        u"import csv,sys\n"
        "rows=list(csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
        "for r in rows: print(r['Group']+'|'+r['Name']+'|'+r['Location']+'|'+r['Value Total'])\n"_s,
        { out + u"/inventory.csv"_s });
    QVERIFY2(csv.exitCode == 0, csv.err.constData());
    QCOMPARE(csv.outText().trimmed().split(u'\n'),
        (QStringList { u"Kitchen|Knives|Drawer : Kitchen|6000.00"_s,
            u"Kitchen|Kettle|Counter : Kitchen|5000.00"_s,
            u"Living Room|Sofa|Living Room|4000.00"_s,
            u"Living Room|Vase|Cabinet : Living Room|8000.00"_s,
            u"Living Room|Clock|Shelf : Living Room|3000.00"_s,
            u"Garage|Drill|Shelf : Garage|2000.00"_s, u"Garage|Saw|Workbench : Garage|9000.00"_s,
            u"Attic|Trunk|Attic|7000.00"_s, u"(none)|Loose coin||1000.00"_s }));

    // The summary: each room's heading, its places, and its subtotal, in that order.
    const QString text
        = pdfText(out + u"/inventory.pdf"_s, { u"-layout"_s, u"-f"_s, u"2"_s, u"-l"_s, u"2"_s });
    QStringList seen;
    for (const QString &line : text.split(u'\n')) {
        const QString t = line.simplified();
        for (const QString &w : { u"Kitchen"_s, u"Drawer"_s, u"Counter"_s, u"Living Room"_s,
                 u"Cabinet"_s, u"Shelf"_s, u"Garage"_s, u"Workbench"_s, u"Attic"_s, u"(none)"_s })
            if (t == w)
                seen << w;
        if (t.startsWith(u"Subtotal"_s))
            seen << t;
    }
    QCOMPARE(seen,
        (QStringList { u"Kitchen"_s, u"Drawer"_s, u"Counter"_s,
            u"Subtotal Kitchen $0.00 $11,000.00"_s, u"Living Room"_s, u"Cabinet"_s, u"Shelf"_s,
            u"Subtotal Living Room $0.00 $15,000.00"_s, u"Garage"_s, u"Shelf"_s, u"Workbench"_s,
            u"Subtotal Garage $0.00 $11,000.00"_s, u"Attic"_s, u"Subtotal Attic $0.00 $7,000.00"_s,
            u"(none)"_s, u"Subtotal (none) $0.00 $1,000.00"_s }));
}

// Any description groups the pack, by its top node; those without a tree alphabetically.
void TestPackContents::groupByAnyDescription()
{
    QList<ItemRecord> records(3);
    records[0].setName(u"Lamp"_s);
    records[0].setDescription(3, u"Brightwell"_s);
    records[1].setName(u"Chair"_s);
    records[1].setDescription(3, u"Acme"_s);
    records[2].setName(u"Stool"_s);
    records[2].setDescription(3, u"Acme"_s);
    for (ItemRecord &r : records)
        r.setDetail(1, u"5"_s);
    const ToolRun run = pack(u"bymaker"_s, records, { u"--group-by"_s, u"3"_s });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const ToolRun csv = python(
        u"import csv,sys\n"
        "for r in csv.DictReader(open(sys.argv[1],newline='',encoding='utf-8')): print(r['Group'], r['Name'])\n"_s,
        { path(u"bymaker/inventory.csv"_s) });
    QCOMPARE(csv.outText(), u"Acme Chair\nAcme Stool\nBrightwell Lamp\n"_s);
}

// Copying text out of the PDF gives the characters typed: no ligatures; Chinese and Japanese
// (the cover text is the one text not stored in Windows-1252) drawn in a font that has them.
void TestPackContents::pdfTextIsTheTextTyped()
{
    QList<ItemRecord> records(1);
    records[0].setName(u"Northfield office staff chiffon fifty"_s);
    records[0].setNotes({ u"The affluent suffix: ffi ffl fl"_s });
    const QString photo = path(u"typed.jpg"_s);
    QVERIFY(writeJpeg(photo, 3));
    records[0].setPicture(1, { photo, u"Office"_s, false });
    const QString cover = u"山田太郎 ソファ 沙发 Policy 42"_s;
    QVERIFY(writeText(path(u"cover.txt"_s), cover.toUtf8()));
    const ToolRun run = pack(u"typed"_s, records, { u"--cover-file"_s, path(u"cover.txt"_s) });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString pdf = path(u"typed/inventory.pdf"_s);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(records[0].name()), qPrintable(text));
    QVERIFY2(text.contains(records[0].notes().first()), qPrintable(text));
    QVERIFY2(text.contains(cover), qPrintable(text));
    // Every SHA-256 the PDF lists, copied out, is the one sha256sum gives.
    QVERIFY(text.contains(sha256(photo)));
    QVERIFY(text.contains(sha256(path(u"typed/catalogue.dat"_s))));
    const QString fonts = runProgram(u"pdffonts"_s, { pdf }).outText();
    QVERIFY2(fonts.contains(u"WenQuanYi"_s), qPrintable(fonts));
}

void TestPackContents::pdfLayout()
{
    QList<ItemRecord> records(3);
    records[0].setName(u"Silver cutlery"_s);
    records[0].setDescription(8, u"Kitchen"_s);
    records[0].setDetail(1, u"$700.00"_s);
    records[0].setDetail(9, u"48"_s);
    records[0].setLinks({ u"<A href=\"https://example.com/manual.pdf\">Cutlery care</A>"_s });
    records[1].setName(u"Returned lamp"_s);
    records[1].setDescription(8, u"Living Room"_s);
    // So many captioned values that this room's table would like smaller type than the others.
    for (int k : { 1, 2, 3, 4, 5, 6 })
        records[1].setDescription(k, u"Extraordinarily"_s);
    records[1].setDetail(1, u"10"_s);
    records[1].setDetail(9, u"-1"_s);
    records[2].setName(u"Chair"_s);
    records[2].setDetail(1, u"1234567.5"_s);
    records[2].setDetail(2, u"    /  /  "_s); // a date box left empty
    const ToolRun run = pack(u"layout"_s, records);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString pdf = path(u"layout/inventory.pdf"_s);
    const QString summary = pdfText(pdf, { u"-layout"_s, u"-f"_s, u"2"_s, u"-l"_s, u"2"_s });
    QCOMPARE(summary.count(u"Summary"_s), 1);
    // The unit value beside the line total, thousands separated; a negative amount signed first.
    QVERIFY2(
        QRegularExpression(u"Silver cutlery\\s+48\\s+\\$700\\.00\\s+\\$0\\.00\\s+\\$33,600\\.00"_s)
            .match(summary)
            .hasMatch(),
        qPrintable(summary));
    QVERIFY2(summary.contains(u"-$10.00"_s) && !summary.contains(u"$-"_s), qPrintable(summary));
    QVERIFY(summary.contains(u"$1,234,567.50"_s));
    QVERIFY(QRegularExpression(u"Grand Total\\s+\\$0\\.00\\s+\\$1,268,157\\.50"_s)
                .match(summary)
                .hasMatch());
    // The links as title and address.
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(u"Cutlery care (https://example.com/manual.pdf)"_s));
    QVERIFY(!text.contains(u"href"_s, Qt::CaseInsensitive));
    // An empty date is no value: neither its caption nor its separators are shown.
    QFile html(path(u"layout/inventory.html"_s));
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    for (const QString &shown : { summary, text, page })
        QVERIFY2(
            !shown.contains(u"Date Received"_s) && !shown.contains(QRegularExpression(u"/\\s+/"_s)),
            qPrintable(shown));

    // One type size for every room's table, though one room's long maker would like it smaller:
    // the bounding boxes of the Subtotal words are of one height.
    const QString boxes
        = runProgram(u"pdftotext"_s, { u"-bbox"_s, u"-f"_s, u"2"_s, u"-l"_s, u"2"_s, pdf, u"-"_s })
              .outText();
    QSet<QString> heights;
    const QRegularExpression word(
        u"<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Subtotal</word>"_s);
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        heights << QString::number(m.captured(2).toDouble() - m.captured(1).toDouble(), 'f', 1);
    }
    QCOMPARE(heights.size(), 1);
}

// A room whose records fill every description and detail: more columns than a page holds.
// The summary keeps whole words (no "Manufac turer", no "2019/03/ 02") and the details that tell
// one possession from another; every field is still on the record's page.
void TestPackContents::summaryWordsStayWhole()
{
    QList<ItemRecord> records(4);
    for (int n = 0; n < records.size(); ++n) {
        ItemRecord &r = records[n];
        r.setName(u"Thing %1"_s.arg(n));
        r.setDescription(8, u"Kitchen"_s);
        for (int k : { 1, 2, 3, 4, 5, 6, 7, 9, 10 })
            r.setDescription(k, u"Describing%1x%2"_s.arg(k).arg(n));
        r.setDetail(0, u"5 years, to 2024/03"_s);
        r.setDetail(1, u"$100.00"_s);
        r.setDetail(2, u"2019/03/0%1"_s.arg(n + 1));
        r.setDetail(3, u"2019"_s);
        r.setDetail(4, u"SN-FR-6612091%1"_s.arg(n));
        r.setDetail(5, u"FrostFree30%1"_s.arg(n));
        r.setDetail(8, u"$150.00"_s);
        r.setDetail(9, u"2"_s);
    }
    const ToolRun run = pack(u"wide"_s, records);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString pdf = path(u"wide/inventory.pdf"_s);
    const QString summary = pdfText(pdf, { u"-layout"_s, u"-f"_s, u"2"_s, u"-l"_s, u"2"_s });
    for (const ItemRecord &r : records)
        for (const QString &word : { r.detail(2), r.detail(4), r.detail(5) })
            QVERIFY2(summary.contains(word), qPrintable(word + u'\n' + summary));
    // The captions whole; every word under them is a whole word some field holds.
    const QStringList lines = summary.split(u'\n');
    const qsizetype header = lines.indexOf(QRegularExpression(u"^Name\\s.*Value\\s*$"_s), 0);
    QVERIFY2(header >= 0, qPrintable(summary));
    for (const QString &caption :
        { u"Manufacturer"_s, u"Date Received"_s, u"Serial #"_s, u"Quantity"_s, u"Unit Value"_s })
        QVERIFY2(lines[header].contains(caption), qPrintable(summary));
    QSet<QString> words;
    for (const ItemRecord &r : records) {
        words << u"Thing"_s << r.name().section(u' ', 1) << u"2"_s << u"$100.00"_s << u"$200.00"_s
              << u"$300.00"_s;
        for (const QString &d : r.descriptions())
            words << d;
        for (const QString &d : r.details())
            for (const QString &w : d.split(u' ', Qt::SkipEmptyParts))
                words << w;
    }
    for (qsizetype i = header + 1; i < lines.size() && !lines[i].contains(u"Subtotal"_s); ++i)
        for (const QString &w : lines[i].split(u' ', Qt::SkipEmptyParts))
            QVERIFY2(words.contains(w), qPrintable(w + u'\n' + summary));
    const QString text = pdfText(pdf);
    for (int k : { 1, 2, 3, 4, 5, 6, 7, 9, 10 })
        QVERIFY(text.contains(records[0].description(k)));
}

// A record's name and its fields on one page; a place's heading with its first record.
void TestPackContents::recordBlocksStayTogether()
{
    QList<ItemRecord> records;
    for (int i = 0; i < 40; ++i) {
        ItemRecord r;
        r.setName(u"Book %1"_s.arg(i));
        r.setRecordCode(u"CODE-%1"_s.arg(i));
        r.setDescription(8, i < 20 ? u"Bookcase : Study"_s : u"Desk : Study"_s);
        r.setDescription(3, u"Publisher %1"_s.arg(i));
        r.setDetail(1, u"12"_s);
        r.setNotes(QStringList(i % 5 + 1, u"A note"_s) << u"End of book %1"_s.arg(i));
        records << r;
    }
    const ToolRun run = pack(u"blocks"_s, records, { u"--photos"_s, u"none"_s });
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString pdf = path(u"blocks/inventory.pdf"_s);
    const int pages = pdfPages(pdf);
    QVERIFY(pages > 4);
    int found = 0;
    for (int p = 3; p < pages; ++p) {
        const QString page
            = pdfText(pdf, { u"-f"_s, QString::number(p), u"-l"_s, QString::number(p) });
        for (int i = 0; i < records.size(); ++i) {
            const bool name = page.contains(u"Name: Book %1\n"_s.arg(i));
            found += name;
            QVERIFY2(name == page.contains(u"End of book %1\n"_s.arg(i)), qPrintable(page));
        }
        const QStringList lines = page.trimmed().split(u'\n');
        // The last line before the page number is never a heading.
        QVERIFY2(lines.size() < 2
                || (lines[lines.size() - 2].trimmed() != u"Desk"_s
                    && lines[lines.size() - 2].trimmed() != u"Bookcase"_s),
            qPrintable(page));
    }
    QCOMPARE(found, records.size());
}

// The web page as a browser shows it: every photo loads (names with "#" and "?"), the summary's
// columns are headed, the grand total stands under Paid and Value, a title is text, not markup.
void TestPackContents::webPageInABrowser()
{
    const QStringList names { u"box #3.jpg"_s, u"what?.jpg"_s, u"100% wool.jpg"_s };
    QList<ItemRecord> records;
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(writeJpeg(path(names[i]), 10 + i));
        ItemRecord r;
        r.setName(u"Item %1"_s.arg(i));
        r.setDetail(8, u"%1"_s.arg(100 * (i + 1)));
        r.setDetail(1, u"%1"_s.arg(1000 * (i + 1)));
        r.setPicture(1, { path(names[i]), u"<b>title</b> & \"more\" %1"_s.arg(i), false });
        records << r;
    }
    QCOMPARE(runProgram(u"exiftool"_s,
                 { u"-q"_s, u"-overwrite_original"_s, u"-DateTimeOriginal=2024:05:06 07:08:09"_s,
                     path(names[0]) })
                 .exitCode,
        0);
    const ToolRun run = pack(u"web"_s, records);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(writeText(path(u"check.html"_s),
        "<!DOCTYPE html><html><body><iframe id=f src=\"web/inventory.html\"></iframe><script>\n"
        "document.getElementById('f').onload = function() {\n"
        "  const d = this.contentDocument; const out = [];\n"
        "  for (const img of d.images)\n"
        "    out.push((img.complete && img.naturalWidth > 0 ? 'loaded ' : 'broken ') + img.alt);\n"
        "  const cells = s => [...d.querySelectorAll(s)].map(e => "
        "e.textContent.trim()).join('|');\n"
        "  out.push('head ' + cells('table thead th'));\n"
        "  out.push('total ' + cells('table tr.total td'));\n"
        "  out.push('records ' + d.querySelectorAll('section.record').length);\n"
        "  out.push('bold ' + d.querySelectorAll('figcaption b').length);\n"
        "  out.push('caption ' + d.querySelector('figcaption').textContent);\n"
        "  const pre = document.createElement('pre'); pre.id = 'result';\n"
        "  pre.textContent = out.join('\\n'); document.body.appendChild(pre);\n"
        "};\n</script></body></html>\n"));
    const ToolRun browser = runProgram(u"chromium"_s,
        { u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
            u"--allow-file-access-from-files"_s, u"--virtual-time-budget=20000"_s, u"--dump-dom"_s,
            QUrl::fromLocalFile(path(u"check.html"_s)).toString() },
        180000);
    const QString dom = browser.outText();
    const qsizetype at = dom.indexOf(u"<pre id=\"result\">"_s);
    QVERIFY2(at >= 0, qPrintable(dom + browser.errText()));
    const QString result = dom.mid(at + 17, dom.indexOf(u"</pre>"_s, at) - at - 17)
                               .replace(u"&amp;"_s, u"&"_s)
                               .replace(u"&lt;"_s, u"<"_s)
                               .replace(u"&gt;"_s, u">"_s)
                               .replace(u"&quot;"_s, u"\""_s);
    QCOMPARE(result.split(u'\n'),
        (QStringList { u"loaded <b>title</b> & \"more\" 0"_s, u"loaded <b>title</b> & \"more\" 1"_s,
            u"loaded <b>title</b> & \"more\" 2"_s, u"head Name|Quantity|Unit Value|Paid|Value"_s,
            u"total Grand Total|||$600.00|$6,000.00"_s, u"records 3"_s, u"bold 0"_s,
            u"caption <b>title</b> & \"more\" 0 · Taken 2024-05-06 07:08"_s }));
}

// A pack of nothing is refused with a reason, and nothing is written: an empty catalogue, and
// an empty search list though the catalogue has records.
void TestPackContents::nothingToPack_data()
{
    QTest::addColumn<bool>("searchList");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no records") << false << u"The catalogue has no records"_s;
    QTest::newRow("empty search list") << true << u"The search list is empty"_s;
}

void TestPackContents::nothingToPack()
{
    QFETCH(bool, searchList);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    RecordStore store;
    if (searchList)
        store.append(ItemRecord {});
    InsurancePack::Options options;
    options.searchListOnly = searchList;
    const QStringList before = entriesOf(dir.path());
    const InsurancePack::Result r = InsurancePack::make(
        store, dir.filePath(u"house.dat"_s), dir.filePath(u"pack"_s), options);
    QVERIFY(!r.ok);
    QVERIFY2(r.message.startsWith(reason), qPrintable(r.message));
    QCOMPARE(entriesOf(dir.path()), before);
}

// The photos copied, the PDF cannot be written whole: the message gives the system's reason.
void TestPackContents::fullDiskGivesTheReason()
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(u"small.jpg"_s);
    QVERIFY(writeJpeg(photo, 5, QSize(16, 16)));
    ItemRecord r;
    r.setName(u"Cup"_s);
    r.setPicture(1, { photo, u"Cup"_s, false });
    RecordStore store;
    store.append(r);
    const QString db = dir.filePath(u"cup.dat"_s);
    QVERIFY(DataFile::writeDatabase(db, store).ok);
    const QStringList before = entriesOf(dir.path());
    ToolRun run;
    {
        FileSizeLimit limit(12000);
        QVERIFY(limit.ok());
        run = runProgram(tool(), { u"insurance-pack"_s, db, dir.filePath(u"pack"_s) });
    }
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errText().contains(u"inventory.pdf: File too large"_s), run.err.constData());
    QCOMPARE(entriesOf(dir.path()), before);
}

QTEST_MAIN(TestPackContents)
#include "tst_packcontents.moc"
