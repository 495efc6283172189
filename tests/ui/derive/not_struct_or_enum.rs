#[derive(kelvane::__private::__KelvaneInternalDerive)]
#[pin(__private())]
union Union {
    field: u8,
}

fn main() {}
