#[derive(kelvane::__private::WriteKelvaneOnTheItem)]
#[pin(__private())]
union Union {
    field: u8,
}

fn main() {}
