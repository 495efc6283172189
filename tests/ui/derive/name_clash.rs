use kelvane::kelvane;

#[kelvane(project = A)]
struct A {
    #[pin]
    field: u8,
}

#[kelvane(project_ref = B)]
struct B {
    #[pin]
    field: u8,
}

#[kelvane(project_replace = C)]
struct C {
    #[pin]
    field: u8,
}

#[kelvane(project = Proj, project_ref = D)]
enum D {
    V(#[pin] u8),
}

#[kelvane(project_replace = E)]
enum E {
    V(#[pin] u8),
}

// A raw name is the plain one.
#[kelvane(project = r#F)]
struct F {
    #[pin]
    field: u8,
}

fn main() {}
