/*
 * Builds a tree of empty files under a temporary folder and checks what common::GetFilesMostDeep
 * returns from it: each folder's own files come before its subfolders' files, subfolders come in
 * name order, and names match wildcards regardless of case. It also checks which root paths are
 * accepted or refused, and that links to folders are not followed.
 */
#include "common/FileSearch.h"
#include "platform/Failure.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FileSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/端末");
        // 出席データ appears at three depths, once with an upper-case extension, so the search is
        // tested for both depth and case.
        for (const char* file : {"出席データ.txt", "b/c/出席データ.txt", "a/出席データ.TXT", "b/data12.txt",
                                 "b/dataXY.txt", "b/kamoku.txt", "a/x/y/z/deep.txt", "c.txt"})
            make(QString::fromUtf8(file));
    }

    // Makes the parent folders, then an empty file at the path relative to root.
    void make(const QString& relative)
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The results as paths relative to root, in the order given.
    QStringList relative(const QStringList& paths)
    {
        QStringList out;
        for (const QString& p : paths)
            out << QDir(root).relativeFilePath(p);
        return out;
    }

    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(FileSearch, FindsMatchesAtAnyDepthOwnFilesFirst)
{
    const QStringList found = common::GetFilesMostDeep(root, QStringLiteral("出席データ.txt"));
    EXPECT_EQ(relative(found), (QStringList{"出席データ.txt", "a/出席データ.TXT", "b/c/出席データ.txt"}));
    for (const QString& path : found)
        EXPECT_TRUE(QFileInfo(path).isAbsolute() && QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(FileSearch, WildcardPatternsIgnoringCase)
{
    struct Case { const char* pattern; QStringList expected; };
    // # matches one digit, ? one character and [!0-9] anything but a digit, and case is ignored,
    // so DATA##.TXT finds data12.txt but not dataXY.txt.
    const Case cases[] = {
        {"*.txt", {"c.txt", "出席データ.txt", "a/出席データ.TXT", "a/x/y/z/deep.txt", "b/data12.txt",
                   "b/dataXY.txt", "b/kamoku.txt", "b/c/出席データ.txt"}},
        {"DATA##.TXT", {"b/data12.txt"}},
        {"data[!0-9]*", {"b/dataXY.txt"}},
        {"[a-d]*.t?t", {"c.txt", "a/x/y/z/deep.txt", "b/data12.txt", "b/dataXY.txt"}},
        {"deep.txt", {"a/x/y/z/deep.txt"}},
        {"*.csv", {}},
        {"data.+", {}}, // characters of regular expressions are plain characters here
    };
    for (const Case& c : cases)
        EXPECT_EQ(relative(common::GetFilesMostDeep(root, QString::fromUtf8(c.pattern))), c.expected) << c.pattern;
}

TEST_F(FileSearch, RootForms)
{
    // A trailing separator of either kind is allowed.
    EXPECT_EQ(common::GetFilesMostDeep(root + "/", QStringLiteral("deep.txt")).size(), 1);
    EXPECT_EQ(common::GetFilesMostDeep(root + "\\", QStringLiteral("deep.txt")).size(), 1);
    // A missing folder, a file given as the root and an empty root each throw platform::Failure.
    EXPECT_THROW(common::GetFilesMostDeep(root + "/none", QStringLiteral("*")), platform::Failure);
    EXPECT_THROW(common::GetFilesMostDeep(root + "/c.txt", QStringLiteral("*")), platform::Failure);
    EXPECT_THROW(common::GetFilesMostDeep(QString(), QStringLiteral("*")), platform::Failure);
}

TEST_F(FileSearch, LinksToFoldersAreNotFollowed)
{
    // A link back up the tree would otherwise loop for ever; a link to a file is still a file.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/b/loop")));
    // A link to a file placed in root counts as one of root's own files, so it comes before
    // b/kamoku.txt.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/b/kamoku.txt"), root + QStringLiteral("/kamoku.txt")));
    EXPECT_EQ(relative(common::GetFilesMostDeep(root, QStringLiteral("kamoku.txt"))),
              (QStringList{"kamoku.txt", "b/kamoku.txt"}));
}
