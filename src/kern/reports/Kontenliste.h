// What the reports over the chart of accounts share: the walk through the
// account file in key order, the group totals and the page rule before a
// line of the chart.
//
// Group lines (Kontotyp 'A' to 'E', A the highest level) head the accounts
// that follow them; their amounts are not booked but summed when a report
// reaches them, and the group record is written back with the sums, so that
// the account master and the export see the same figures as the report (by
// the holder of the client only: a reader never writes, client/Mandantsperre.h).
#pragma once

#include <cstdint>
#include <vector>

#include "records/Satzarten.h"

class tBerichtsrahmen;

// Reads the account file of the open client from its first record on, in
// blocks, keeping its own place (posting's views and the group totals may
// move the file pointer that the block shares). The primary account block
// holds the record read last when the walk ends.
class tKontenleser {
public:
    tKontenleser();
    // The next record into satz and its byte position; false at the end of
    // the file or at a record that cannot be read (a read error ends the
    // walk like the end of the file; Fehler tells them apart).
    bool Naechster(tKonto& satz, int32_t& position);
    // The walk ended at a read error (DmsFehler 4), not at the end.
    bool Fehler() const { return fehler_; }
    // Leaves the primary block on the last record read, the file pointer
    // behind it, as a walk with dmsLesen would.
    void Beenden();

private:
    std::vector<uint8_t> block_;
    int64_t blockStelle_ = 0;  // byte offset of the block's first record
    int32_t imBlock_ = 0;      // records in the block
    int32_t naechster_ = 0;    // index of the next record in the block
    int32_t letzte_ = -1;      // position of the record read last
    bool ende_ = false;
    bool fehler_ = false;
};

// Computes the totals of the group record g, read at byte position
// position: the five accumulators (cBetrE, cBetrag, cBetrVJ, cBetrB,
// cBetrBZ) are emptied and take the amounts of every account that follows
// the group up to the next group of the same or a higher level (or the end
// of the record kind) and belongs to the group's family of categories
// (1/2, 3/4, 5/6; a group of any other category takes every account). The
// accounts are read through posting's debit view. g's five amounts become
// the totals and the group record is written back; a write that fails is
// shown (DMS) and the report goes on. A member that cannot be read is shown
// the same way, and the group record is not written (the accumulators hold
// what was read). A client open for reading only keeps the totals in memory
// and writes nothing. Returns 0, or the code of the read or the write.
int16_t GruppensummenBilden(tKonto& g, int32_t position);

// The page rule before a line of the chart whose Kontotyp is typ: a page
// change when fewer than 5 lines are left, or fewer than 8 when the line
// follows a line of a lower kind (a group after an account or title line,
// an account after a title line); a group line that follows an account or
// title line gets a blank line before it. letzterTyp is the Kontotyp of
// the line printed last (a blank at the start of the report); the caller
// sets it after printing.
void KontenzeileBeginnen(tBerichtsrahmen& rahmen, char letzterTyp, char typ);
