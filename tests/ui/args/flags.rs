use kelvane::kelvane;

#[kelvane(!)]
struct LoneBang;

#[kelvane(!Send)]
struct NotUnpinTypo;

#[kelvane(PinnedDrop, !Unpin, ! Unpin)]
struct DuplicateNotUnpin;

#[kelvane(PinnedDrop, UnsafeUnpin, PinnedDrop)]
struct DuplicatePinnedDrop;

#[kelvane(UnsafeUnpin, UnsafeUnpin)]
enum DuplicateUnsafeUnpin {
    A,
}

#[kelvane(project_replace = Own, project_replace)]
struct DuplicateBareReplace;

// Mutual exclusion is reported at `PinnedDrop` and `UnsafeUnpin`, wherever they stand.
#[kelvane(project_replace, PinnedDrop)]
struct DropAndReplace;

#[kelvane(PinnedDrop, project_replace = Own)]
enum DropAndNamedReplace {
    A,
}

#[kelvane(!Unpin, UnsafeUnpin)]
struct NotUnpinAndUnsafeUnpin;

// The name check comes before the mutual exclusions, and `PinnedDrop`
// against `project_replace` before `UnsafeUnpin` against `!Unpin`.
#[kelvane(UnsafeUnpin, !Unpin, PinnedDrop, project_replace = P, project = P)]
struct NameBeforeExclusion;

#[kelvane(UnsafeUnpin, !Unpin, PinnedDrop, project_replace)]
struct DropBeforeUnpin;

fn main() {}
