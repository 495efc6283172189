use kelvane::kelvane;

#[kelvane(project = A, project_ref = A)]
struct RefTakesProject;

#[kelvane(project = A, project_replace = A)]
struct ReplaceTakesProject;

#[kelvane(project_ref = A, project_replace = A)]
struct ReplaceTakesProjectRef;

// With all three equal, `project_ref` and `project_replace` are each reported against `project`.
#[kelvane(project_replace = A, project_ref = A, project = A)]
enum AllThree {
    V,
}

fn main() {}
