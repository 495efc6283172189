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

fn main() {}
