/*
 * Tests loading data sets from disk through ObjectTracker and DataSet. The fixture gives each test
 * its own folder with a good pair of files, magazine.xml and magazine.dat, and a log handler that
 * sorts errors and warnings into two lists. Tests place odd or broken files beside that pair, load
 * them mostly through LoadError, and compare the outcome with what was logged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include <opencv2/imgproc.hpp>

#include "Kits/Tracking/DataSets/DataSet.h"
#include "Kits/Tracking/DataSets/DataSetFiles.h"
#include "Kits/Tracking/ObjectTracker.h"
#include "Kits/Tracking/Tests/Support/SyntheticScene.h"
#include "Kits/Tracking/TrackingLog.h"

namespace tracking
{
namespace
{
using testing::MakePage;
using testing::MakeTargetRecord;

// Tests use the raw data set pointers that m_Tracker hands out and never delete them; TearDown
// resets the tracker instead.
class DataSetLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = testing::MakeTempFolder("load");
        std::string error;
        // One call writes both the .xml and the .dat. A fatal failure here skips the test body,
        // but TearDown still runs.
        ASSERT_TRUE(WriteDataSetFiles(m_Folder + "/magazine.xml",
                                      {MakeTargetRecord("cover", MakePage(1)), MakeTargetRecord("back", MakePage(2))},
                                      &error))
            << error;
        // Installed after the files are written, so the lists hold only messages logged from here
        // on.
        SetLogHandler([this](LogLevel level, const std::string& message) {
            if (level == LogLevel::kError)
                m_Errors.push_back(message);
            if (level == LogLevel::kWarning)
                m_Warnings.push_back(message);
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is removed first; nothing logged during the
        // reset or by a later test can then reach lists that are going away.
        SetLogHandler(nullptr);
        m_Tracker.Reset();
        std::filesystem::remove_all(m_Folder);
    }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    // Loads path into a fresh data set; returns its error text ("" on success).
    std::string LoadError(const std::string& path, int storage = kStorageAbsolute)
    {
        // A data set refuses a second load, so each call needs a new one.
        DataSet* dataSet = m_Tracker.CreateDataSet();
        bool loaded = dataSet->Load(path, storage);
        // Ties the three signs of success together: the return value, an empty error text and
        // IsLoaded must agree for good and bad files alike.
        EXPECT_EQ(loaded, dataSet->GetLastError().empty());
        EXPECT_EQ(loaded, dataSet->IsLoaded());
        return dataSet->GetLastError();
    }

    std::string m_Folder;
    ObjectTracker m_Tracker;
    std::vector<std::string> m_Errors;
    std::vector<std::string> m_Warnings;
};

TEST_F(DataSetLoad, FindsBothFilesByBaseNameAndListsTargetsWithTheirSizes)
{
    // The extension may name either file or be left out; all three spellings must lead to the same
    // pair.
    for (const char* name : {"magazine.xml", "magazine", "magazine.dat"})
    {
        DataSet* dataSet = m_Tracker.CreateDataSet();
        ASSERT_TRUE(dataSet->Load(Path(name), kStorageAbsolute)) << dataSet->GetLastError();
        ASSERT_EQ(dataSet->GetTrackableCount(), 2u);
        Trackable* back = dataSet->FindTrackable("back");
        ASSERT_NE(back, nullptr);
        EXPECT_FLOAT_EQ(back->GetWidth(), testing::kPageWidth);
        EXPECT_FLOAT_EQ(back->GetHeight(), testing::kPageHeight);
        EXPECT_EQ(back->GetStatus(), kStatusNotFound);
        EXPECT_EQ(dataSet->FindTrackable("missing"), nullptr);
    }
}

TEST_F(DataSetLoad, ExistsNeedsBothFilesAndAnAbsolutePath)
{
    EXPECT_TRUE(DataSet::Exists(Path("magazine.xml"), kStorageAbsolute));
    // The file is there, but an absolute path counts only together with kStorageAbsolute.
    EXPECT_FALSE(DataSet::Exists(Path("magazine.xml"), kStorageApplication));
    EXPECT_FALSE(DataSet::Exists("magazine.xml", kStorageAbsolute));
    EXPECT_FALSE(DataSet::Exists(Path("other.xml"), kStorageAbsolute));
    // The description stays in place, so the answer changes through the missing image file alone.
    std::filesystem::remove(Path("magazine.dat"));
    EXPECT_FALSE(DataSet::Exists(Path("magazine.xml"), kStorageAbsolute));
}

TEST_F(DataSetLoad, BrokenDataSetsFailWithAClearLoggedError)
{
    // Each pair below is spoilt in one way and otherwise sound, so that the load gets as far as
    // the fault its case names.
    std::filesystem::copy_file(Path("magazine.xml"), Path("nodata.xml"));
    std::filesystem::copy_file(Path("magazine.dat"), Path("truncated.dat"));
    std::filesystem::copy_file(Path("magazine.xml"), Path("truncated.xml"));
    // Cutting 100 bytes takes away the trailing checksum and the end of the last image, so the
    // last bytes left do not match as a checksum.
    std::filesystem::resize_file(Path("truncated.dat"), std::filesystem::file_size(Path("truncated.dat")) - 100);
    std::filesystem::copy_file(Path("magazine.dat"), Path("mismatch.dat"));
    // The stream is a temporary that ends with the statement, so the file is flushed and closed
    // before anything loads it. 'cover' has an image in the copied data and 'inside' has none, so
    // the error must name the second target.
    std::ofstream(Path("mismatch.xml")) << "<TargetSet><Target name='cover' width='1' height='1'/>"
                                           "<Target name='inside' width='1' height='1'/></TargetSet>";
    std::filesystem::copy_file(Path("magazine.dat"), Path("badxml.dat"));
    std::ofstream(Path("badxml.xml")) << "<TargetSet><Target name='cover' width='wide' height='1'/></TargetSet>";
    // A FIFO must not stall the load waiting for a writer; a folder is not "too large".
    std::filesystem::copy_file(Path("magazine.dat"), Path("fifo.dat"));
    ASSERT_EQ(::mkfifo(Path("fifo.xml").c_str(), 0600), 0);
    std::filesystem::copy_file(Path("magazine.xml"), Path("folder.xml"));
    std::filesystem::create_directory(Path("folder.dat"));

    struct Case
    {
        std::string path;
        int storage;
        const char* reason;
    };
    // Where either file of a pair could be at fault, the reason includes the file name, so an
    // error that blames the wrong half fails the test.
    const Case cases[] = {
        {Path("none.xml"), kStorageAbsolute, "cannot open"},
        {Path("nodata.xml"), kStorageAbsolute, "nodata.dat"},
        {Path("truncated.xml"), kStorageAbsolute, "checksum"},
        {Path("mismatch.xml"), kStorageAbsolute, "target 'inside' has no image"},
        {Path("badxml.xml"), kStorageAbsolute, "positive width"},
        {Path("fifo.xml"), kStorageAbsolute, "fifo.xml' is not a regular file"},
        {Path("folder.xml"), kStorageAbsolute, "folder.dat' is not a regular file"},
        {"relative/magazine.xml", kStorageAbsolute, "not an absolute path"},
        {Path("magazine.xml"), kStorageAppResources, "unsupported storage type"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, because the count below is per load.
        m_Errors.clear();
        std::string error = LoadError(c.path, c.storage);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << " gave: " << error;
        // A failed load logs exactly one error, with the same text that GetLastError returns.
        ASSERT_EQ(m_Errors.size(), 1u) << c.path;
        EXPECT_EQ(m_Errors[0], error);
    }
}

TEST_F(DataSetLoad, WarnsOfATargetWhoseFeaturesCoverLittleOfThePage)
{
    // Texture in one corner, blank elsewhere; the faint shapes of the
    // crowded page still give every region something to align on.
    cv::Mat corner(300, 400, CV_8UC1, cv::Scalar(235));
    // The patch covers 130 x 100 of 400 x 300 pixels, about 11% of the page. The destination is a
    // view into corner, so both sides must agree in size and type for the copy to land in place.
    MakePage(5)(cv::Rect(0, 0, 130, 100)).copyTo(corner(cv::Rect(0, 0, 130, 100)));
    std::string error;
    ASSERT_TRUE(WriteDataSetFiles(Path("coverage.xml"),
                                  {MakeTargetRecord("corner", corner), MakeTargetRecord("full", MakePage(1)),
                                   MakeTargetRecord("crowded", testing::MakeConcentratedPage(2))},
                                  &error))
        << error;
    EXPECT_EQ(LoadError(Path("coverage.xml")), "");
    // Three targets load and only one may warn; 'full' and 'crowded' guard against a check that is
    // too eager. The load itself still succeeds.
    ASSERT_EQ(m_Warnings.size(), 1u);
    EXPECT_NE(m_Warnings[0].find("Target 'corner' has features over only "), std::string::npos) << m_Warnings[0];
    EXPECT_NE(m_Warnings[0].find("% of its area"), std::string::npos) << m_Warnings[0];
}

TEST_F(DataSetLoad, PagesOfEveryShapeTheFileAllowsLoad)
{
    // A long thin page once made feature detection fail on a model one or two pixels tall.
    std::vector<TargetRecord> records;
    // The smallest square, then the longest side paired with the shortest in both directions.
    for (cv::Size size : {cv::Size(16, 16), cv::Size(4096, 16), cv::Size(16, 4096)})
    {
        cv::Mat page;
        cv::resize(MakePage(1), page, size, 0, 0, cv::INTER_AREA);
        // The names come from the sizes, such as "4096x16", and so differ, which the file format
        // requires.
        records.push_back(MakeTargetRecord(std::to_string(size.width) + "x" + std::to_string(size.height), page));
    }
    std::string error;
    ASSERT_TRUE(WriteDataSetFiles(Path("shapes.xml"), records, &error)) << error;
    EXPECT_EQ(LoadError(Path("shapes.xml")), "");
}

TEST_F(DataSetLoad, ADataSetLoadsOnceAndOnlyLoadedOnesActivate)
{
    DataSet* dataSet = m_Tracker.CreateDataSet();
    EXPECT_FALSE(m_Tracker.ActivateDataSet(dataSet));
    ASSERT_TRUE(dataSet->Load(Path("magazine.xml"), kStorageAbsolute));
    EXPECT_FALSE(dataSet->Load(Path("magazine.xml"), kStorageAbsolute));
    EXPECT_NE(dataSet->GetLastError().find("already loaded"), std::string::npos);
    // The refused second load must leave the targets of the first one untouched.
    EXPECT_EQ(dataSet->GetTrackableCount(), 2u);

    EXPECT_TRUE(m_Tracker.ActivateDataSet(dataSet));
    EXPECT_EQ(m_Tracker.GetActiveDataSets(), std::vector<DataSet*>{dataSet});
    EXPECT_FALSE(m_Tracker.DestroyDataSet(dataSet));  // still active
    EXPECT_TRUE(m_Tracker.DeactivateDataSet(dataSet));
    // Deactivating twice is reported as a failure, not quietly accepted.
    EXPECT_FALSE(m_Tracker.DeactivateDataSet(dataSet));
    EXPECT_TRUE(m_Tracker.GetActiveDataSets().empty());
    EXPECT_TRUE(m_Tracker.DestroyDataSet(dataSet));

    // A tracker accepts only data sets it created itself, so one from another tracker can be
    // neither activated nor destroyed here.
    ObjectTracker other;
    DataSet* foreign = other.CreateDataSet();
    EXPECT_FALSE(m_Tracker.ActivateDataSet(foreign));
    EXPECT_FALSE(m_Tracker.DestroyDataSet(foreign));
}
}  // namespace
}  // namespace tracking
