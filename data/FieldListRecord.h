#pragma once
// The base of every persistent record. A record lists its scalar and string members for a format
// version (RegisterFields); one generic reader and writer move the listed bytes between the members
// and a record file. A record file is a u32 format version followed by one record body.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The current format version (751), written at the head of every record file.
extern uint32_t g_nDataVersion;
// The version at the head of the record file being read; set only by OpenRecordFileForRead.
// Record files are read one at a time, so one value serves the whole program.
extern uint32_t g_nFileVersion;
// Non-zero: strings read from record files lose their CR bytes.
extern int32_t g_bStripCR;

constexpr uint32_t kCurrentDataVersion = 751;

class cFieldListRecord;

struct FieldDescriptor {
    cFieldListRecord* m_lpOwner;   // the record whose member m_lpAddress points into
    void* m_lpAddress;             // the member's first element
    int32_t m_nCount;              // elements (above 1 for a fixed array)
    uint8_t m_nSize;               // bytes per element: 1, 2, 4 or 8
};

struct StringFieldDescriptor {
    cFieldListRecord* m_lpOwner;
    std::string* m_lpString;
};

class cFieldListRecord {
public:
    cFieldListRecord() = default;
    // A copy never takes the source's lists: they point into the source. Every operation
    // registers the lists it needs first.
    cFieldListRecord(const cFieldListRecord&) noexcept {}
    cFieldListRecord& operator=(const cFieldListRecord& source);
    virtual ~cFieldListRecord() = default;

    virtual void PrepareCopy(uint32_t nVersion);
    virtual void RegisterFields(uint32_t nVersion);
    // Reads one record body. False when the file is short or malformed; the caller then drops
    // what was read (LoadFromFile loads into a copy and keeps the record as it was).
    virtual bool Load(FILE* fp);
    // Writes one record body. False when a write failed.
    virtual bool Save(FILE* fp);

    // A copy of this record of its own class, and assignment from one; LoadFromFile loads into
    // the copy and assigns it back only when the whole file was read.
    virtual std::unique_ptr<cFieldListRecord> CloneRecord() const = 0;
    virtual void AssignRecord(const cFieldListRecord& source) = 0;
    // A new record of its own class with the class's defaults: where a file holds a number that
    // is not finite, the reader takes the default of the same member from it.
    virtual std::unique_ptr<cFieldListRecord> NewDefaultRecord() const = 0;

    void ResetFields();
    void CopyFields(cFieldListRecord& source);
    bool LoadRecordFields(FILE* fp);
    bool LoadStrings(FILE* fp);
    bool SaveRecordFields(FILE* fp);
    bool SaveStrings(FILE* fp);
    void StripCR();
    // Load of one body from an open stream into a copy, taken over only when the whole body was
    // read: for readers that take a record out of a larger file (a replay's stage).
    bool LoadFromStream(FILE* fp);
    int LoadFromFile(const char* path);
    int LoadFromFile(const std::string& path) { return LoadFromFile(path.c_str()); }
    int SaveToFile(const char* path);
    int SaveToFile(const std::string& path) { return SaveToFile(path.c_str()); }

    void NoOpHook() {}
    bool LoadThenNoOp(FILE* fp);
    bool SaveAfterNoOp(FILE* fp);

    const std::vector<FieldDescriptor>& Fields() const { return m_vFields; }
    const std::vector<StringFieldDescriptor>& Strings() const { return m_vStrings; }

protected:
    void ClearFields();
    // Room for a known number of fields, for records made by the ten thousand (a stage's blocks).
    void ReserveFields(size_t nFields) { m_vFields.reserve(nFields); }
    template <class T>
    void AddInt32Field(T* lpMember, int32_t nCount = 1)
    {
        static_assert(sizeof(T) == 4 && (std::is_integral_v<T> || std::is_enum_v<T>));
        AddField(lpMember, nCount, 4);
    }
    template <class T>
    void AddInt16Field(T* lpMember, int32_t nCount = 1)
    {
        static_assert(sizeof(T) == 2 && std::is_integral_v<T>);
        AddField(lpMember, nCount, 2);
    }
    template <class T>
    void AddInt8Field(T* lpMember, int32_t nCount = 1)
    {
        static_assert(sizeof(T) == 1 && std::is_integral_v<T>);
        AddField(lpMember, nCount, 1);
    }
    void AddDoubleField(double* lpMember, int32_t nCount = 1) { AddField(lpMember, nCount, 8); }
    void AddStringField(std::string* lpMember, int32_t nCount = 1);
    // The two shared bodies of RegisterFields: one or two int32 members.
    void RegisterOneInt(int32_t* lpMember);
    void RegisterTwoInts(int32_t* lpFirst, int32_t* lpSecond);

private:
    void AddField(void* lpMember, int32_t nCount, uint8_t nSize);
    // After field block i was read: each of its doubles that is not finite is reported and
    // replaced by the class's default for that element.
    void ReplaceNonFiniteDoubles(FILE* fp, size_t nField);

    std::vector<FieldDescriptor> m_vFields;
    std::vector<StringFieldDescriptor> m_vStrings;
};

// CloneRecord, AssignRecord and NewDefaultRecord for a record class; place in the public part of the class.
#define FIELD_LIST_RECORD_CLONE(Class)                                                   \
    std::unique_ptr<cFieldListRecord> CloneRecord() const override                      \
    {                                                                                     \
        return std::make_unique<Class>(*this);                                            \
    }                                                                                     \
    void AssignRecord(const cFieldListRecord& source) override                            \
    {                                                                                     \
        if (const Class* lpSource = dynamic_cast<const Class*>(&source)) *this = *lpSource; \
    }                                                                                     \
    std::unique_ptr<cFieldListRecord> NewDefaultRecord() const override                 \
    {                                                                                     \
        return std::make_unique<Class>();                                                 \
    }

// Record files. A file larger than any record file is not opened for reading; with bReportSize
// a report line says so. A path the host cannot hold is refused, for reading with a report line.
FILE* OpenRecordFileForRead(const char* path, bool bReportSize = true);
FILE* OpenRecordFileForWrite(const char* path);
// A player's file is written whole or not at all: its version and what write puts after it go
// into a new file of a short name of its own in the same folder, which is flushed to the disk and
// renamed over the file once complete, and the folder is flushed after the rename. A write that
// fails or is cut short never leaves a half-written file under the file's name, and the new file
// is made only where nothing stands, so a temporary left by an earlier, interrupted run is never
// taken or removed by a write, and no number of them keeps a write from being made. The write
// holds its temporary until it has its place (CreateHeldFile), and puts in place no file but the
// one it wrote. True once the new file stands under the name: a folder the disk did not confirm
// the flush of after the rename is a line in the report log, not a save lost. False when the file
// was not replaced; RecordWriteError says why.
bool WriteRecordFileWhole(const char* path, const std::function<bool(FILE*)>& write);
// Why the calling thread's last WriteRecordFileWhole (or SaveToFile) failed: the errno value of
// the step that failed (making the temporary, writing, flushing, renaming), or one of the two
// causes below that no call of the host gives; 0 after one that succeeded. The text is the host's
// own words for it ("No space left on device"), or the write's own for those two, code page 932.
int RecordWriteError();
std::string RecordWriteErrorText();
// The record's own writing failed without a reason of the host's: it could not be put into bytes.
constexpr int kRecordNotPutIntoBytes = -1;
// The temporary written was taken away from its name before it could be renamed (by a program
// that does not hold the temporaries' locks): another file may stand at that name, never to be
// put in place of this one.
constexpr int kRecordTemporaryLost = -2;
// The name of a write's temporary of a given number: "~" and the number, with ".tmp", beside the
// file. A write takes the lowest number that no name in the folder holds.
std::string RecordTemporaryPath(const char* path, uint64_t nNumber);
// Removes from a folder the temporaries that interrupted writes left: plain files of the names
// RecordTemporaryPath gives that nobody holds (DeleteUnheldFile), and nothing else: a save in
// progress, of this copy or of any other, holds its own. Returns how many were removed.
int RemoveRecordTemporaries(const char* folder);
// Whether the host can hold both a record file at path and any temporary file of its: a save under
// a longer name could never be made.
bool HostCanHoldRecordFile(const char* path);
bool CloseRecordFile(FILE* fp);
