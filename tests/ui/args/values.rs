use kelvane::kelvane;

#[kelvane(project)]
struct MissingEq;

#[kelvane(PinnedDrop, project_ref =)]
struct MissingValue;

#[kelvane(project, PinnedDrop)]
struct CommaForEq;

#[kelvane(project_replace = struct)]
struct KeywordValue;

#[kelvane(project_ref = 1)]
struct LiteralValue;

#[kelvane(project = A, project = B)]
struct DuplicateProject;

#[kelvane(project_ref = A, PinnedDrop, project_ref = B)]
enum DuplicateProjectRef {
    V,
}

#[kelvane(project_replace, project_replace = A)]
struct DuplicateNamedReplace;

// A repeated argument reports its own malformed value before the repetition.
#[kelvane(project = A, project = )]
struct RepeatedMissingValue;

#[kelvane(project = A, project = _)]
struct RepeatedBadValue;

fn main() {}
