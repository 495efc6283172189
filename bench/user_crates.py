"""Writes three versions of one user crate with many items of varied shapes.

- `user_kelvane`: the items marked `#[kelvane]`, with `#[pin]` fields;
- `user_manual`: the same items with the projection a careful user writes by
  hand: projection types, `unsafe` projection methods, an `Unpin` impl
  conditioned on the pinned fields, and drop guards for `project_replace`;
- `user_plain`: the same types with no projection at all.

Every item comes with a function that uses it (projecting it where the
version projects), so that each crate is checked the way it is used.

Usage: python3 user_crates.py OUT_DIR ITEMS KELVANE_PATH
"""

import os
import sys
from dataclasses import dataclass, field


@dataclass
class Field:
    name: str  # a field name, or the index of a tuple field
    ty: str
    pinned: bool
    read: str = "u64::from(*{})"  # reads the projected field `{}` as u64
    plain_read: str = "u64::from({})"  # reads the plain field `{}` as u64
    value: str = "1"  # a value of the field's type when instantiated


@dataclass
class Shape:
    kind: str  # "struct", "tuple" or "enum"
    name: str
    params: str  # declared generics, without angle brackets
    args: str  # generic arguments, without angle brackets
    concrete: str  # the arguments that the using function instantiates
    where: str = ""
    fields: list = field(default_factory=list)  # structs
    variants: list = field(default_factory=list)  # enums: (name, "named"/"tuple"/"unit", fields)
    project: str = ""  # a name given to the mutable projection
    project_ref: str = ""
    replace: str = ""  # "" (not requested), "unnamed" or a name
    pinned_drop: bool = False
    unsafe_unpin: bool = False


def gen(params):
    return f"<{params}>" if params else ""


def where_clause(where, extra=()):
    preds = [p for p in [where, *extra] if p]
    return f"where {', '.join(preds)}" if preds else ""


def kelvane_args(s):
    args = []
    if s.pinned_drop:
        args.append("PinnedDrop")
    if s.unsafe_unpin:
        args.append("UnsafeUnpin")
    if s.project:
        args.append(f"project = {s.project}")
    if s.project_ref:
        args.append(f"project_ref = {s.project_ref}")
    if s.replace == "unnamed":
        args.append("project_replace")
    elif s.replace:
        args.append(f"project_replace = {s.replace}")
    return f"({', '.join(args)})" if args else ""


def field_list(kind, fields, pin_attrs, wrap=lambda f: f.ty, vis="pub "):
    """The declarations of `fields`: `{...}` for named fields, `(...)` for tuple fields."""
    decls = []
    for f in fields:
        pin = "#[pin] " if pin_attrs and f.pinned else ""
        name = "" if kind == "tuple" else f"{f.name}: "
        decls.append(f"{pin}{vis}{name}{wrap(f)}")
    inner = ", ".join(decls)
    return f"({inner})" if kind == "tuple" else f"{{ {inner} }}"


def type_def(s, pin_attrs):
    """The user's own type, with or without `#[pin]`."""
    w = where_clause(s.where)
    if s.kind == "enum":
        variants = ", ".join(
            v if k == "unit" else v + " " + field_list(k, fs, pin_attrs, vis="")
            for v, k, fs in s.variants
        )
        return f"pub enum {s.name}{gen(s.params)} {w} {{ {variants} }}"
    body = field_list(s.kind, s.fields, pin_attrs)
    if s.kind == "tuple":
        return f"pub struct {s.name}{gen(s.params)}{body} {w};"
    return f"pub struct {s.name}{gen(s.params)} {w} {body}"


def pinned_types(s):
    fields = s.fields if s.kind != "enum" else [f for _, _, fs in s.variants for f in fs]
    return [f.ty for f in fields if f.pinned]


def self_ty(s):
    return f"{s.name}{gen(s.args)}"


def concrete_ty(s):
    return f"{s.name}{gen(s.concrete)}"


def bindings(kind, fields):
    """A pattern binding every field: `{ a, b }` or `(_0, _1)`."""
    if kind == "tuple":
        return "(" + ", ".join(f"_{i}" for i in range(len(fields))) + ")"
    return "{ " + ", ".join(f.name for f in fields) + " }"


def binding(kind, f, i):
    return f"_{i}" if kind == "tuple" else f.name


def construct(kind, path, fields, exprs):
    """`path { a: e0, b: e1 }` or `path(e0, e1)`."""
    if kind == "tuple":
        return f"{path}({', '.join(exprs)})"
    return path + " { " + ", ".join(f"{f.name}: {e}" for f, e in zip(fields, exprs)) + " }"


MANUAL_PRELUDE = """
use core::marker::PhantomData;
use core::mem::ManuallyDrop;
use core::pin::Pin;
use core::ptr;

/// Writes a value into its target when dropped, without dropping the old value.
struct OverwriteGuard<T> {
    target: *mut T,
    value: ManuallyDrop<T>,
}

impl<T> Drop for OverwriteGuard<T> {
    fn drop(&mut self) {
        // SAFETY: the target was emptied before the guard is dropped.
        unsafe { ptr::write(self.target, ManuallyDrop::take(&mut self.value)) }
    }
}

/// Drops its target in place when dropped.
struct DropInPlace<T: ?Sized>(*mut T);

impl<T: ?Sized> Drop for DropInPlace<T> {
    fn drop(&mut self) {
        // SAFETY: the target is valid and dropped nowhere else.
        unsafe { ptr::drop_in_place(self.0) }
    }
}
"""


def manual_projection(s):
    """Projection types, methods, the `Unpin` impl and the drop routine, written by hand."""
    lt = "'pin"
    proj_params = f"{lt}, {s.params}" if s.params else lt
    proj_args = f"{lt}, {s.args}" if s.args else lt
    impl_head = f"impl{gen(s.params)} {self_ty(s)} {where_clause(s.where)}"
    bound = f"{self_ty(s)}: {lt}"
    mut_name = s.project or f"{s.name}Proj"
    ref_name = s.project_ref or f"{s.name}ProjRef"
    own_name = s.replace if s.replace not in ("", "unnamed") else f"{s.name}Own"
    mut_wrap = lambda f: f"Pin<&{lt} mut {f.ty}>" if f.pinned else f"&{lt} mut {f.ty}"
    ref_wrap = lambda f: f"Pin<&{lt} {f.ty}>" if f.pinned else f"&{lt} {f.ty}"
    own_wrap = lambda f: f"PhantomData<{f.ty}>" if f.pinned else f.ty
    out = []

    def proj_type(name, params, wrap, w):
        if s.kind == "enum":
            variants = ", ".join(
                v if k == "unit" else v + " " + field_list(k, fs, False, wrap, vis="")
                for v, k, fs in s.variants
            )
            return f"pub enum {name}<{params}> {w} {{ {variants} }}"
        body = field_list(s.kind, s.fields, False, wrap)
        if s.kind == "tuple":
            return f"pub struct {name}<{params}>{body} {w};"
        return f"pub struct {name}<{params}> {w} {body}"

    proj_where = where_clause(s.where, [bound])
    want_mut = s.kind != "enum" or s.project
    want_ref = s.kind != "enum" or s.project_ref
    want_own = s.replace != ""
    if want_mut:
        out.append(proj_type(mut_name, proj_params, mut_wrap, proj_where))
    if want_ref:
        out.append(proj_type(ref_name, proj_params, ref_wrap, proj_where))
    if want_own:
        own_params = gen(s.params)[1:-1] if s.params else ""
        out.append(
            proj_type(own_name, own_params, own_wrap, where_clause(s.where)).replace("<>", "")
        )

    def arms(target, wrap_pinned, wrap_plain):
        """`match` arms (enums) or one `let` plus a constructor (structs)."""
        items = s.variants if s.kind == "enum" else [(None, s.kind, s.fields)]
        result = []
        for v, k, fs in items:
            path = f"{target}::{v}" if v else target
            exprs = [
                (wrap_pinned if f.pinned else wrap_plain)(binding(k, f, i))
                for i, f in enumerate(fs)
            ]
            pat = "" if k == "unit" else " " + bindings(k, fs)
            value = path if k == "unit" else construct(k, path, fs, exprs)
            result.append((f"Self::{v}{pat}" if v else f"Self{pat}", value))
        return result

    def projection_method(method, receiver, target, get, safety):
        cases = arms(target, lambda b: f"Pin::new_unchecked({b})", lambda b: b)
        body = (
            f"match self.{get}() {{ {', '.join(f'{p} => {v}' for p, v in cases)} }}"
            if s.kind == "enum"
            else f"let {cases[0][0]} = self.{get}(); {cases[0][1]}"
        )
        return (
            f"pub fn {method}<{lt}>(self: Pin<&{lt} {receiver}Self>) -> {target}<{proj_args}> {{"
            f" // SAFETY: {safety}\n"
            f" unsafe {{ {body} }} }}"
        )

    methods = []
    if want_mut:
        methods.append(projection_method(
            "project", "mut ", mut_name, "get_unchecked_mut",
            "pinned fields are only handed out pinned, nothing is moved.",
        ))
    if want_ref:
        methods.append(projection_method(
            "project_ref", "", ref_name, "get_ref", "pinned fields are only handed out pinned.",
        ))
    if want_own:
        items = s.variants if s.kind == "enum" else [(None, s.kind, s.fields)]
        cases = []
        for v, k, fs in items:
            path = f"{own_name}::{v}" if v else own_name
            exprs = ["PhantomData" if f.pinned else f"ptr::read({binding(k, f, i)})" for i, f in enumerate(fs)]
            guards = " ".join(
                f"let _pinned{i} = DropInPlace({binding(k, f, i)} as *mut {f.ty});"
                for i, f in reversed(list(enumerate(fs)))
                if f.pinned
            )
            pat = "" if k == "unit" else " " + bindings(k, fs)
            value = path if k == "unit" else construct(k, path, fs, exprs)
            cases.append((f"Self::{v}{pat}" if v else f"Self{pat}", f"{{ let result = {value}; {{ {guards} }} result }}"))
        body = (
            f"match &mut *this {{ {' '.join(f'{p} => {v}' for p, v in cases)} }}"
            if s.kind == "enum"
            else f"let {cases[0][0]} = &mut *this; {cases[0][1]}"
        )
        own_args = gen(s.args)
        methods.append(
            f"pub fn project_replace(self: Pin<&mut Self>, replacement: Self) -> {own_name}{own_args} {{"
            f" // SAFETY: the unpinned fields are read out once, the pinned ones dropped in place,\n"
            f" // then the guard writes the replacement without dropping the old value.\n"
            f" unsafe {{ let this: *mut Self = self.get_unchecked_mut();"
            f" let _guard = OverwriteGuard {{ target: this, value: ManuallyDrop::new(replacement) }};"
            f" {body} }} }}"
        )
    out.append(f"{impl_head} {{ {' '.join(methods)} }}")

    # With `UnsafeUnpin` the user states the same condition through the unsafe trait.
    unpin = [f"{ty}: Unpin" for ty in pinned_types(s)]
    out.append(f"impl{gen(s.params)} Unpin for {self_ty(s)} {where_clause(s.where, unpin)} {{}}")
    if s.pinned_drop:
        out.append(
            f"impl{gen(s.params)} Drop for {self_ty(s)} {where_clause(s.where)} {{"
            f" fn drop(&mut self) {{"
            f" // SAFETY: the value is never used again after this call.\n"
            f" let this = unsafe {{ Pin::new_unchecked(self) }}; {drop_body('this.project()', '*')} }} }}"
        )
    return "\n".join(out)


def drop_body(access, deref):
    return f"let this = {access}; {deref}this.drops += 1;"


def kelvane_extras(s):
    out = []
    if s.pinned_drop:
        out.append(
            f"#[pinned_drop] impl{gen(s.params)} PinnedDrop for {self_ty(s)} {where_clause(s.where)} {{"
            f" fn drop(self: Pin<&mut Self>) {{ {drop_body('self.project()', '*')} }} }}"
        )
    if s.unsafe_unpin:
        unpin = [f"{ty}: Unpin" for ty in pinned_types(s)]
        out.append(
            f"// SAFETY: the pinned fields are `Unpin` whenever this impl applies.\n"
            f"unsafe impl{gen(s.params)} kelvane::UnsafeUnpin for {self_ty(s)}"
            f" {where_clause(s.where, unpin)} {{}}"
        )
    return "\n".join(out)


def plain_extras(s):
    if not s.pinned_drop:
        return ""
    return (
        f"impl{gen(s.params)} Drop for {self_ty(s)} {where_clause(s.where)} {{"
        f" fn drop(&mut self) {{ {drop_body('self', '')} }} }}"
    )


def reads(kind, fields):
    """The sum of the fields that a pattern bound by reference, as u64."""
    terms = [f.read.format(binding(kind, f, i)) for i, f in enumerate(fields)]
    return " + ".join(terms) or "0"


def use_fn(s, n, version):
    """A function that projects the item and reads every field (plain: borrows it)."""
    ty = concrete_ty(s)
    projected = version != "plain"
    arg = f"x: Pin<&mut {ty}>" if projected else f"x: &mut {ty}"
    if s.kind == "enum":
        name = s.project or ""
        if projected and not name:
            return ""
        arms = []
        for v, k, fs in s.variants:
            target = f"{name}::{v}" if projected else f"{s.name}::{v}"
            pat = "" if k == "unit" else " " + bindings(k, fs)
            # Both a projection and a `&mut` match bind references to the fields.
            arms.append(f"{target}{pat} => {reads(k, fs)}")
        scrutinee = "x.as_mut().project()" if projected else "&mut *x"
        body = f"let sum: u64 = match {scrutinee} {{ {', '.join(arms)} }};"
        if s.replace and s.replace != "unnamed":
            unit = next(v for v, k, _ in s.variants if k == "unit")
            body += replace_with(f"{s.name}::{unit}", projected)
        mut = "mut " if projected else ""
        return f"pub fn use{n}({mut}{arg}) -> u64 {{ {body} sum }}"
    path = s.name
    if projected:
        body = f"let sum = {{ let this = x.as_mut().project(); {reads_fields(s, 'this', True)} }};"
    else:
        body = f"let sum = {{ let this = &mut *x; {reads_fields(s, 'this', False)} }};"
    if s.replace:
        values = [f.value for f in s.fields]
        body += replace_with(construct(s.kind, path, s.fields, values), projected)
    mut = "mut " if projected else ""
    return f"pub fn use{n}({mut}{arg}) -> u64 {{ {body} sum }}"


def replace_with(value, projected):
    """A statement that puts `value` in place of `x`: `project_replace`, or `mem::replace` when plain."""
    if projected:
        return f" let _old = x.project_replace({value});"
    return f" let _old = core::mem::replace(x, {value});"


def reads_fields(s, this, projected):
    terms = []
    for f in s.fields:
        access = f"{this}.{f.name}"
        terms.append((f.read if projected else f.plain_read).format(access))
    return " + ".join(terms)


def shapes(n):
    """The item of index `n`: one of eight shapes, with names made unique by `n`."""
    k = n % 8
    if k == 0:
        return Shape("struct", f"Named{n}", "T, U", "T, U", "u8, u16", fields=[
            Field("pinned", "T", True), Field("other", "U", False), Field("count", "u32", False)])
    if k == 1:
        return Shape("tuple", f"Tuple{n}", "T", "T", "u8", fields=[
            Field("0", "T", True), Field("1", "u64", False, read="*{}", plain_read="{}")])
    if k == 2:
        return Shape("struct", f"Borrow{n}", "'a, T", "'a, T", "'static, u16", where="T: Clone",
                     project=f"Borrow{n}Proj", fields=[
                         Field("value", "T", True),
                         Field("name", "&'a str", False, read="{}.len() as u64", plain_read="{}.len() as u64", value='""')])
    if k == 3:
        return Shape("struct", f"Slot{n}", "T: Default", "T", "u8", replace="unnamed", fields=[
            Field("current", "T", True), Field("generation", "u64", False, read="*{}", plain_read="{}")])
    if k == 4:
        return Shape("enum", f"Flow{n}", "T", "T", "u8", project=f"Flow{n}Proj", project_ref=f"Flow{n}Ref",
                     variants=[("Active", "named", [Field("task", "T", True), Field("steps", "u32", False)]),
                               ("Paused", "tuple", [Field("0", "u16", False)]),
                               ("Idle", "unit", [])])
    if k == 5:
        return Shape("struct", f"Guarded{n}", "T", "T", "u8", pinned_drop=True, fields=[
            Field("inner", "T", True), Field("drops", "u32", False)])
    if k == 6:
        return Shape("enum", f"Cell{n}", "F, O", "F, O", "u8, u16", where="O: Copy",
                     project=f"Cell{n}Proj", replace=f"Cell{n}Own",
                     variants=[("Pending", "tuple", [Field("0", "F", True)]),
                               ("Ready", "tuple", [Field("0", "O", False)]),
                               ("Taken", "unit", [])])
    return Shape("struct", f"Raw{n}", "T, const N: usize", "T, N", "u8, 4", unsafe_unpin=True, fields=[
        Field("data", "[T; N]", True, read="u64::from({}[0])", plain_read="u64::from({}[0])"),
        Field("len", "usize", False, read="*{} as u64", plain_read="{} as u64")])


def crate_source(version, items):
    header = "#![allow(clippy::all)]\nuse core::pin::Pin;\n"
    if version == "kelvane":
        header += "use kelvane::{kelvane, pinned_drop};\n"
    elif version == "manual":
        header = "#![allow(clippy::all)]\n" + MANUAL_PRELUDE
    else:
        header = "#![allow(clippy::all)]\n"
    parts = [header]
    for n in range(items):
        s = shapes(n)
        if version == "kelvane":
            parts.append(f"#[kelvane{kelvane_args(s)}]\n{type_def(s, True)}\n{kelvane_extras(s)}")
        elif version == "manual":
            parts.append(f"{type_def(s, False)}\n{manual_projection(s)}")
        else:
            parts.append(f"{type_def(s, False)}\n{plain_extras(s)}")
        parts.append(use_fn(s, n, version))
    return "\n".join(parts) + "\n"


# What a user crate that measures its build cost holds beside a few projected items:
# serde's derive, or a trait made with async-trait, whose syn 3 has the `full` feature.
SERDE_ITEMS = """
#[derive(serde::Serialize, serde::Deserialize)]
pub struct Config { pub name: String, pub retries: u32, pub tags: Vec<String>, pub limits: Option<Limits> }

#[derive(serde::Serialize, serde::Deserialize)]
pub struct Limits { pub max_bytes: u64, pub timeout_ms: u32 }

#[derive(serde::Serialize, serde::Deserialize)]
#[serde(tag = "kind", rename_all = "snake_case")]
pub enum Event { Started { id: u64, at: String }, Progress { id: u64, done: u32, total: u32 }, Stopped { id: u64 } }
"""

ASYNC_TRAIT_ITEMS = """
#[async_trait::async_trait]
pub trait Store {
    async fn get(&self, key: &str) -> Option<String>;
    async fn put(&mut self, key: String, value: String);
}

pub struct Memory(pub Vec<(String, String)>);

#[async_trait::async_trait]
impl Store for Memory {
    async fn get(&self, key: &str) -> Option<String> {
        self.0.iter().find(|(k, _)| k == key).map(|(_, v)| v.clone())
    }
    async fn put(&mut self, key: String, value: String) {
        self.0.push((key, value));
    }
}
"""

# Each kind of build-cost crate: the dependency it has beside kelvane, the items that
# use it, the version it is measured against (see `crate_source`) and its number of
# projected items. `plain` has no other dependency: against projection written by hand,
# it shows what depending on kelvane costs a crate that builds no procedural macro.
BUILD_USERS = {
    "serde": ('serde = { version = "1", features = ["derive"] }', SERDE_ITEMS, "plain", 8),
    "async_trait": ('async-trait = "0.1"', ASYNC_TRAIT_ITEMS, "plain", 8),
    "plain": ("", "", "manual", 10),
}


def build_user_packages(kind):
    """The packages of a kind of build-cost crate: with kelvane, and the one it is measured against."""
    return f"{kind}_kelvane", f"{kind}_{BUILD_USERS[kind][2]}"


def write_build_users(out, kelvane_path):
    """Writes both packages of every kind of BUILD_USERS in one workspace."""
    members = []
    for kind, (dependency, extra, baseline, items) in BUILD_USERS.items():
        for package, version in zip(build_user_packages(kind), ("kelvane", baseline)):
            members.append(package)
            os.makedirs(f"{out}/{package}/src", exist_ok=True)
            deps = dependency + "\n" if dependency else ""
            if version == "kelvane":
                deps += f'kelvane = {{ path = "{kelvane_path}" }}\n'
            with open(f"{out}/{package}/Cargo.toml", "w") as f:
                f.write(f'[package]\nname = "{package}"\nversion = "0.0.0"\nedition = "2021"\n'
                        f"publish = false\n\n[dependencies]\n{deps}")
            with open(f"{out}/{package}/src/lib.rs", "w") as f:
                f.write(crate_source(version, items) + extra)
    # Cargo compiles path dependencies incrementally, which slows a cold build; a user
    # gets kelvane from crates.io, compiled as every registry dependency is.
    registry_like = "".join(f"\n[profile.dev.package.{crate}]\nincremental = false\n"
                            for crate in ("kelvane", "kelvane_internal"))
    with open(f"{out}/Cargo.toml", "w") as f:
        f.write("[workspace]\nresolver = \"2\"\nmembers = [" + ", ".join(f'"{m}"' for m in members)
                + "]\n" + registry_like)


def main():
    out, items, kelvane_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    members = []
    for version in ("kelvane", "manual", "plain"):
        name = f"user_{version}"
        members.append(name)
        os.makedirs(f"{out}/{name}/src", exist_ok=True)
        deps = f'kelvane = {{ path = "{kelvane_path}" }}\n' if version == "kelvane" else ""
        with open(f"{out}/{name}/Cargo.toml", "w") as f:
            f.write(f'[package]\nname = "{name}"\nversion = "0.0.0"\nedition = "2021"\n'
                    f"publish = false\n\n[dependencies]\n{deps}")
        with open(f"{out}/{name}/src/lib.rs", "w") as f:
            f.write(crate_source(version, items))
    with open(f"{out}/Cargo.toml", "w") as f:
        f.write("[workspace]\nresolver = \"2\"\nmembers = [" + ", ".join(f'"{m}"' for m in members) + "]\n")


if __name__ == "__main__":
    main()
